// A plain panel with the program's skin holder: its colour is the skin's
// lightest shade (the Window role of its palette, which its children read), it can pass its enabled state to its children, and it
// tells around each resize and after each painting.
#pragma once

#include "ui/base/OLConstantes.h"
#include "ui/style/OLSkinnable.h"

#include <QWidget>

#include <functional>

class TOLCustomSkinPanel : public QWidget, public TOLSkinnableControle, public ITransmetteurActivation {
public:
    using TNotify = std::function<void(QObject*)>;

    explicit TOLCustomSkinPanel(QWidget* parent = nullptr);

    // Passes the enabled state to the children when asked to.
    bool GestionActivation = false;
    void SetEnabled(bool actif);

    TColor Color() const { return couleur_; }
    void SetColor(TColor c);

    TNotify OnPreResize, OnPostResize, OnPaint;
    // Called with the new skin data, and again at each change of their
    // colour set, after the panel took its colour (the holder's change
    // handler).
    TSurChangementSkinData& OnPostInitSkinData;

    std::function<void(QWidget*)> SurActivation() const override { return transmetteur_.SurActivation(); }
    void SetSurActivation(std::function<void(QWidget*)> g) override { transmetteur_.SetSurActivation(std::move(g)); }
    void Transmettre(bool actif) override { transmetteur_.Transmettre(actif); }

protected:
    // With skin data, the colour is its palette's Window, which its holder
    // gives it from the colour set (Nuance1).
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TOLTransmetteurActivation transmetteur_;
    TColor couleur_;
};

class TOLSkinPanel : public TOLCustomSkinPanel {
public:
    using TOLCustomSkinPanel::TOLCustomSkinPanel;
};
