// Frames: the containers the screens are made of. A frame whose class
// brings no layout of its own is 320 x 240; a skinned frame takes the
// skin's lightest shade as its colour and tells when its skin data arrive,
// when it is shown or hidden, and when it goes.
#pragma once

#include "ui/base/OLConstantes.h"
#include "ui/style/OLSkinnable.h"

#include <QWidget>

#include <functional>

class TOLCustomFrame : public QWidget {
public:
    explicit TOLCustomFrame(QWidget* proprietaire = nullptr);

    TColor Color() const { return couleur_; }
    // Fills the frame's background.
    void SetColor(TColor c);

protected:
    // True when the class lays out its own contents (and sets its own size).
    virtual bool ChargerDescription() { return false; }

private:
    TColor couleur_;
};

class TOLFrame : public TOLCustomFrame {
public:
    using TOLCustomFrame::TOLCustomFrame;
};

class TOLSkinFrame : public TOLFrame, public TOLSkinnableControle {
public:
    using TFrameEvent = std::function<void()>;

    explicit TOLSkinFrame(QWidget* proprietaire = nullptr);
    TOLSkinFrame(QWidget* proprietaire, TOLbsSkinData* skinData);
    ~TOLSkinFrame() override;

    TFrameEvent OnDestroy, OnShowingChanged;
    // With the new skin data, and again at each change of their colour set,
    // after the frame took its colour (the holder's change handler).
    TSurChangementSkinData& OnPostInitSkinData;

protected:
    // With skin data, the colour is its palette's Window, which its holder
    // gives it from the colour set (Nuance1).
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;
};
