"""Draws the pictures of the graphics controls: the handles and bars of the range fader in its
distance and condition looks, and the distance-attenuation icons of the rolloff scale.

Imported and run by make_browser_icons.py; the PNG files are written next to this script.
"""
import os

from make_browser_icons import Canvas, save


OUTLINE = (30, 30, 30, 255)


def end_handle(body, light, mirrored):
    """A range end: a rounded tab whose straight edge stands on the range (right for the minimum)."""
    c = Canvas(9, 18)
    if mirrored:
        c.rect(0, 1, 8.5, 17, OUTLINE, 2.5)
        c.rect(0, 1, 3, 17, OUTLINE)
        c.rect(0.8, 1.8, 7.7, 16.2, body, 1.8)
        c.rect(0.8, 1.8, 3, 16.2, body)
        c.line(2.2, 4, 2.2, 14, 1.0, light)
    else:
        c.rect(0.5, 1, 9, 17, OUTLINE, 2.5)
        c.rect(6, 1, 9, 17, OUTLINE)
        c.rect(1.3, 1.8, 8.2, 16.2, body, 1.8)
        c.rect(6, 1.8, 8.2, 16.2, body)
        c.line(6.8, 4, 6.8, 14, 1.0, light)
    return c


def mid_bar(color):
    c = Canvas(8, 18)
    c.rect(0, 5, 8, 13, color)
    c.line(0, 5.3, 8, 5.3, 0.6, OUTLINE)
    c.line(0, 12.7, 8, 12.7, 0.6, OUTLINE)
    return c


def rolloff(kind):
    """A small graph of level over distance for one attenuation curve."""
    c = Canvas(16, 12)
    ink = (225, 225, 225, 255)
    c.line(1.5, 1, 1.5, 11, 0.8, (150, 150, 150, 255))
    c.line(1.5, 11, 15, 11, 0.8, (150, 150, 150, 255))
    if kind == "off":
        c.line(2.5, 3, 15, 3, 1.3, ink)
        return c
    shapes = {
        "linear": lambda t: 1 - t,
        "linearsquared": lambda t: (1 - t) ** 2,
        "inverse": lambda t: 1 / (1 + 6 * t),
        "inversetapered": lambda t: (1 / (1 + 6 * t)) * (1 - t),
    }
    f = shapes[kind]
    points = [(2.5 + 12.5 * i / 12, 2.5 + 8 * (1 - f(i / 12))) for i in range(13)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        c.line(x0, y0, x1, y1, 1.3, ink)
    return c


def run():
    for folder in ("3DPanner", "TriggerBehavior"):
        os.makedirs(os.path.join(os.path.dirname(os.path.abspath(__file__)), folder), exist_ok=True)
    grey, grey_light = (205, 205, 205, 255), (245, 245, 245, 255)
    green, green_light = (139, 216, 45, 255), (196, 240, 140, 255)
    save("3DPanner", "MinDistanceHandle.png", end_handle(grey, grey_light, False))
    save("3DPanner", "MaxDistanceHandle.png", end_handle(grey, grey_light, True))
    save("3DPanner", "DistanceMidHandle.png", mid_bar((120, 170, 230, 170)))
    save("TriggerBehavior", "ParameterConditionMinHandle.png", end_handle(green, green_light, False))
    save("TriggerBehavior", "ParameterConditionMaxHandle.png", end_handle(green, green_light, True))
    save("TriggerBehavior", "ParameterConditionMidHandle.png", mid_bar((139, 216, 45, 120)))
    save("3DPanner", "DistanceAttnLinearSquaredIcon.png", rolloff("linearsquared"))
    save("3DPanner", "DistanceAttnLinearIcon.png", rolloff("linear"))
    save("3DPanner", "DistanceAttnInverseIcon.png", rolloff("inverse"))
    save("3DPanner", "DistanceAttnInverseTaperedIcon.png", rolloff("inversetapered"))
    save("3DPanner", "DistanceAttnOffIcon.png", rolloff("off"))


if __name__ == "__main__":
    run()
