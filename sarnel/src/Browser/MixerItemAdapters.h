#pragma once

class BrowserItemAdapter;
class ManagedObject;

// The rows of the mixer's strips: group, return and event input buses and VCAs; null for any
// other object.
BrowserItemAdapter* createMixerItemAdapter(ManagedObject* object);
