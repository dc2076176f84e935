// The script interface every environment runs first, in the engine's global context. The
// environment replaces `sarnel` with its own object right after this file and keeps every
// member defined here; the script objects take over the members of their names.

var sarnel = {
    _internal: {},

    system: {
        // The open modes of files (sarnel.system.getFile).
        openMode: {
            NotOpen: 0x0000,
            ReadOnly: 0x0001,
            WriteOnly: 0x0002,
            ReadWrite: 0x0003,
            Append: 0x0004,
            Truncate: 0x0008,
            Text: 0x0010,
            Unbuffered: 0x0020
        }
    },

    project: {
        Model: {
            document: function() {
                var text = "";
                for (var name in this) {
                    var value = this[name];
                    if (value && value.__proto__ === sarnel.project.Entity)
                        text += "{0}: {1}\n".format(name, value.document());
                }
                return text;
            }
        },

        Entity: {
            document: function() {
                var text = "superEntities: {0}, isAbstract: {1}, isGlobal: {2}, isSingleton: {3}".format(
                    this.superEntities, this.isAbstract, this.isGlobal, this.isSingleton);
                for (var p in this.properties) {
                    var property = this.properties[p];
                    text += "\n  - property name: {0}, dataType: {1}, defaultValue: {2}".format(
                        p, property.dataType, property.defaultValue);
                }
                for (var r in this.relationships) {
                    var relationship = this.relationships[r];
                    text += "\n  - relationship name: {0}, cardinality: {1}, destinationType: {2}, isRequired: {3}".format(
                        r, relationship.cardinality, relationship.destinationType, relationship.isRequired);
                }
                return text;
            }
        },

        ManagedObject: {
            toString: function() {
                return "(ManagedObject{0})".format(this.entity ? ":{0}".format(this.entity) : "");
            },
            dump: function() {
                console.dump(this);
            },
            document: function() {
                return sarnel.project.model[this.entity].document();
            },
            // Members that objects of these entities (and of their sub-entities) receive.
            _extensions: {
                Asset: {
                    getAssetPath: function() { return sarnel._internal.Asset_getAssetPath.apply(this, arguments); },
                    setAssetPath: function() { return sarnel._internal.Asset_setAssetPath.apply(this, arguments); }
                },
                Event: {
                    isPlaying: function() { return this._native.isPlaying.apply(this, arguments); },
                    isStopping: function() { return this._native.isStopping.apply(this, arguments); },
                    isRecording: function() { return this._native.isRecording.apply(this, arguments); },
                    play: function() { return this._native.play.apply(this, arguments); },
                    stopImmediate: function() { return this._native.stopImmediate.apply(this, arguments); },
                    stopNonImmediate: function() { return this._native.stopNonImmediate.apply(this, arguments); },
                    returnToStart: function() { return this._native.returnToStart.apply(this, arguments); },
                    keyOff: function() { return this._native.keyOff.apply(this, arguments); },
                    toggleRecording: function() { return this._native.toggleRecording.apply(this, arguments); },
                    get3DAttributes: function() { return sarnel._internal.Event_get3DAttributes.apply(this, arguments); },
                    set3DAttributes: function() { return sarnel._internal.Event_set3DAttributes.apply(this, arguments); }
                },
                Parameter: {
                    getPlayheadPosition: function() { return this._native.playheadPosition.apply(this, arguments); }
                },
                ConvolutionReverb: {
                    setIRFromFilePath: function() { return this._native.setIRFromFilePath.apply(this, arguments); }
                }
            }
        },

        ManagedProperty: {
            toString: function() {
                return "(ManagedProperty{0})".format(
                    this.parent ? ":{0}.{1}".format(this.parent.entity, this.name) : "");
            },
            dump: function() { console.dump(this); }
        },

        ManagedRelationship: {
            toString: function() {
                return "(ManagedRelationship{0})".format(
                    this.parent ? ":{0}.{1}".format(this.parent.entity, this.name) : "");
            },
            dump: function() { console.dump(this); }
        },

        ManagedPropertyMap: {
            toString: function() {
                return "(ManagedPropertyMap{0})".format(this.parent ? ":{0}".format(this.parent.entity) : "");
            },
            dump: function() { console.dump(this); }
        },

        ManagedRelationshipMap: {
            toString: function() {
                return "(ManagedRelationshipMap{0})".format(this.parent ? ":{0}".format(this.parent.entity) : "");
            },
            dump: function() { console.dump(this); }
        }
    },

    menu: {},

    window: {},

    ui: {
        widgetType: {
            Spacer: 0, Layout: 1, Label: 2, PushButton: 3, LineEdit: 4, TextEdit: 5,
            ComboBox: 6, CheckBox: 7, Slider: 8, SpinBox: 9, PathLineEdit: 10
        },
        layoutType: { HBoxLayout: 0, VBoxLayout: 1, GridLayout: 2 },
        alignment: {
            AlignLeft: 0x0001, AlignRight: 0x0002, AlignHCenter: 0x0004, AlignJustify: 0x0008,
            AlignAbsolute: 0x0010, AlignTop: 0x0020, AlignBottom: 0x0040, AlignVCenter: 0x0080,
            AlignBaseline: 0x0100, AlignCenter: 0x0084
        },
        sizePolicy: {
            Fixed: 0x0, Minimum: 0x1, Maximum: 0x4, Preferred: 0x5,
            MinimumExpanding: 0x3, Expanding: 0x7, Ignored: 0xD
        },
        orientation: { Horizontal: 0x1, Vertical: 0x2 },
        echoMode: { Normal: 0, NoEcho: 1, Password: 2, PasswordEchoOnEdit: 3 },
        pathType: { OpenFile: 0, SaveFile: 1, Directory: 2 }
    },

    sourceControl: {
        action: {
            None: 0,
            Add: 1,
            Delete: 2,
            Edit: 3,
            MovedTo: 4,
            MovedFrom: 5,
            MoveRevert: 6,    // SVN only
            MoveEdit: 7,      // SVN only
            SubmitKeyLock: 8  // Perforce only
        },
        fileType: {
            Binary: "Binary",
            Text: "Text",
            Auto: "Auto"      // the source-control system decides
        },
        fileInfo: {
            filePath: new String(),
            fileType: "Auto",
            toString: function() { return this.filePath; }
        },
        fileStat: {
            createFileStat: function() {
                return {
                    depotFile: "",
                    movedFile: "",
                    clientFile: "",
                    headChange: "",
                    headRevision: 0,
                    haveRevision: 0,
                    baseRevision: 0,
                    headAction: sarnel.sourceControl.action.None,
                    action: sarnel.sourceControl.action.None,
                    locked: false,
                    isMapped: false,
                    hasUnresolvedConflicts: false
                };
            }
        }
    },

    plugins: {}
};

var global = this;

if (!global.console) {
    var console = {
        log: function() { return sarnel.system.print.apply(sarnel.system, arguments); },
        warn: function() { return sarnel.system.warn.apply(sarnel.system, arguments); },
        error: function() { return sarnel.system.error.apply(sarnel.system, arguments); }
    };
}

if (!global.alert) {
    var alert = function() { sarnel.system.message.apply(sarnel.system, arguments); };
    var confirm = function() { return sarnel.system.question.apply(sarnel.system, arguments); };
    var prompt = function() { return sarnel.system.getText.apply(sarnel.system, arguments); };
}

console.dump = function(object) {
    var text = "";
    for (var name in object) {
        if (name.charAt(0) === "_" || name === "toString")
            continue;
        var value = object[name];
        var shown;
        if (typeof value === "string")
            shown = "\"" + value + "\"";
        else if (typeof value === "function")
            shown = "<function>";
        else
            shown = String(value);
        text += "\n" + name + ": " + shown + ",";
    }
    console.log(String(object) + ":" + text);
};

if (!String.prototype.format) {
    String.prototype.format = function() {
        var args = arguments;
        return this.replace(/\{(\d+)\}/g, function(match, index) {
            return typeof args[index] !== "undefined" ? args[index] : match;
        });
    };
}

if (!String.prototype.toHtmlEscaped) {
    String.prototype.toHtmlEscaped = function() {
        return this.replace(/&/g, "&amp;")
            .replace(/</g, "&lt;")
            .replace(/>/g, "&gt;")
            .replace(/"/g, "&quot;")
            .replace(/'/g, "&#039;");
    };
}

if (!RegExp.escape) {
    RegExp.escape = function(text) {
        return String(text).replace(/[-\[\]\/{}()*+?.\\^$|]/g, "\\$&");
    };
}

Object.defineProperty(Array.prototype, "toString", {
    value: function() { return "[" + this.join(",") + "]"; }
});
