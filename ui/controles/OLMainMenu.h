// The main window's menu bar, drawn in the style of the pop-up menus: bar
// items on the menu's colour, drop-downs with the side bar, the gradient,
// the highlighted current item and title items, flat with rounded corners.
// NotifyEnterLoop is called with true when a drop-down opens and false when
// it closes (the menu loop); bind it to SuspendreAnimationMenus to keep the
// application's menu animation off while the menu is in use.
#pragma once

#include "ui/controles/MenuUtilitaires.h"

#include <QMenuBar>

#include <functional>

class TOLMainMenu : public QMenuBar, public IDessinMenu, public TProprietesMenu {
    Q_OBJECT
public:
    // Items 21 high, separators 10, bar 26 wide in the button face colour,
    // white to black gradient, grey separators, highlight colour selection,
    // white text, square windows.
    explicit TOLMainMenu(QWidget* parent = nullptr);

    // A drop-down of the bar, drawn by this menu.
    TOLMenuDessine* AjouterMenu(const QString& titre);
    // The place of a bar item as drawn. A bar item is as wide as its
    // caption in the items' font, 4 pixels each side.
    TPlaceElementMenu PlaceBarre(const QAction* element) const;

    // Entering: the menu animation setting is kept and, when on, switched
    // off; leaving: switched on again when it was on.
    void SuspendreAnimationMenus(bool entree);
    std::function<void(bool)> NotifyEnterLoop;
    // Kept, not drawn.
    TColor BorderColor = 0;

    // IDessinMenu
    const TProprietesMenu& ProprietesDessin() const override { return *this; }
    bool DessinMenuPrincipal() const override { return true; }
    void ApresDessin(QMenu* menu) override;

protected:
    // While the bar holds the keyboard (a drop-down left with Escape, or
    // Alt), a click elsewhere in its window ends that, as Escape does: the
    // title is no longer highlighted and the keyboard goes back to the
    // control that had it. The click itself goes on to where it was made.
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    friend class TClicsHorsBarre;
    void ClicHorsBarre(QObject* cible);

    bool animationSauvee_ = false;
    // Watches the application's clicks while the bar has the focus.
    QObject* clics_ = nullptr;
};
