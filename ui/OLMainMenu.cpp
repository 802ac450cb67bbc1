/*
 * Draws a menu bar item by item with its own colours and creates the drop-down menus attached to
 * it. Clicks on entries arrive through the bar's triggered signal and go to the function kept for
 * the action. The menus made by AjouterMenu report through NotifyEnterLoop, true on opening and
 * false on closing.
 */
#include "ui/OLMainMenu.h"

#include "ui/UtilitairesCouleur.h"

#include <QAction>
#include <QApplication>
#include <QPainter>

TOLMainMenu::TOLMainMenu(QWidget* parent) : QMenuBar(parent)
{
    const QPalette palette = QApplication::palette();
    MenuItemHeight = 21;
    SeparatorHeight = 10;
    BarColor = DepuisQColor(palette.color(QPalette::Button));
    BarWidth = 26;
    Color = 0xFFFFFF;
    EndGradientColor = 0;
    SeparatorColor = 0x808080;
    SelectedBorderColor = DepuisQColor(palette.color(QPalette::Highlight));
    SelectedColor = DepuisQColor(palette.color(QPalette::Highlight));
    SelectedFontColor = 0xFFFFFF;
    FontColor = 0xFFFFFF;
    CheckedColor = 0;
    FlatMenu = false;
    connect(this, &QMenuBar::triggered, this, [](QAction* element) {
        // An action may have no function, or an empty one; calling an empty std::function would
        // throw.
        if (const std::function<void()>* clic = TMenuUtilitaires::OnClick(element); clic && *clic)
            (*clic)();
    });
}

TOLMenuDessine* TOLMainMenu::AjouterMenu(const QString& titre)
{
    auto* menu = new TOLMenuDessine(this, this);
    menu->setTitle(titre);
    addMenu(menu);
    // NotifyEnterLoop is read when the menu opens or closes, so it may be set after the menus are
    // created.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (NotifyEnterLoop)
            NotifyEnterLoop(true);
    });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        if (NotifyEnterLoop)
            NotifyEnterLoop(false);
    });
    return menu;
}

void TOLMainMenu::SuspendreAnimationMenus(bool entree)
{
    if (entree) {
        // Entering stores whether the animation was on, so leaving turns it on only if it was.
        // Calls must alternate: a second entry in a row would store the state already switched
        // off.
        animationSauvee_ = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
        if (animationSauvee_)
            QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    } else if (animationSauvee_) {
        QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
    }
}

void TOLMainMenu::ApresDessin(QMenu* menu)
{
    // Each drop-down window is shaped once: rounded, the corner under the
    // bar square.
    if (!FlatMenu || RayonCourbure <= 0)
        return;
    const QRegion region = TMenuUtilitaires::RegionMenu(menu->size(), RayonCourbure);
    // An unchanged mask isn't set again on repeated calls.
    if (menu->mask() != region)
        menu->setMask(region);
}

void TOLMainMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), VersQColor(Color));
    for (QAction* element : actions()) {
        if (!element->isVisible())
            continue;
        const QRect r = actionGeometry(element);
        if (r.isEmpty())
            continue;
        TPlaceElementMenu place;
        place.genre = TGenreElementMenu::Barre;
        place.selectionne = element == activeAction();
        place.actif = element->isEnabled();
        place.droiteAGauche = isRightToLeft();
        place.menuPrincipal = true;
        // Saving and restoring keeps the clip and pen of one item from reaching the next.
        p.save();
        p.setClipRect(r);
        TMenuUtilitaires::Dessiner(*this, p, r, place, element->text(), QString(), QIcon());
        p.restore();
    }
}
