// The program's pop-up menu, drawn by the program (see MenuUtilitaires.h).
// Popup shows it where asked and returns once it has closed, after running
// the chosen item's click handler; the application's menu animation is off
// meanwhile and put back as it was even when a handler throws.
#pragma once

#include "ui/controles/MenuUtilitaires.h"

#include <functional>

class TOLPopupMenu : public TOLMenuDessine, public IDessinMenu, public TProprietesMenu {
    Q_OBJECT
public:
    // Items 21 high, separators 21, bar 20 wide in the button face colour,
    // green to black gradient, blue separators, red selection framed in
    // fuchsia with white text, black text, flat with radius 8.
    explicit TOLPopupMenu(QWidget* parent = nullptr);

    virtual void Popup(int x, int y);
    // Fires OnPopupClosed.
    virtual void ApresFermeture();

    std::function<void()> OnPopupClosed;
    std::function<void()> OnInitBeforePopup;
    // The control the menu pops up for (its skin gives the skinned menu's
    // colours).
    QWidget* PopupComponent = nullptr;
    // The item chosen at the last Popup (null when none).
    QAction* ElementChoisi() const { return choisi_; }

    // IDessinMenu
    const TProprietesMenu& ProprietesDessin() const override { return *this; }
    void ApresDessin(QMenu* menu) override;

private:
    QAction* choisi_ = nullptr;
    bool enOuverture_ = false;
};
