// A frame shown as a display of the main window refreshes itself from the
// current tables and the client state when the main window asks.
#pragma once

class IFrameActualisable {
public:
    virtual ~IFrameActualisable() = default;
    virtual void Actualiser() = 0;
};
