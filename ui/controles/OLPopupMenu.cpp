/*
 * Runs a pop-up menu from preparation to closing: the opening callback, the backgrounds, the menu
 * loop, the chosen action, then the closing callback. The application-wide menu animation is off
 * during the loop and is restored on normal and exceptional exits alike. Drawing also trims flat
 * menus to rounded corners.
 */
#include "ui/controles/OLPopupMenu.h"

#include "ui/base/UtilitairesCouleur.h"

#include <QApplication>
#include <QPalette>

namespace {

void fondMenus(QMenu* menu, TColor couleur)
{
    QPalette p = menu->palette();
    p.setColor(QPalette::Window, VersQColor(couleur));
    menu->setPalette(p);
    for (QAction* a : menu->actions())
        if (a->menu())
            fondMenus(a->menu(), couleur);
}

} // namespace

TOLPopupMenu::TOLPopupMenu(QWidget* parent) : TOLMenuDessine(this, parent)
{
    BarColor = DepuisQColor(QApplication::palette().color(QPalette::Button));
}

void TOLPopupMenu::Popup(int x, int y)
{
    if (OnInitBeforePopup)
        OnInitBeforePopup();
    // This comes after the opening callback so that items and colours changed there are taken into
    // account, sub-menus included.
    fondMenus(this, Degrade ? EndGradientColor : Color);
    enOuverture_ = true;
    const bool animation = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
    if (animation)
        QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    auto retablir = [animation] {
        if (animation)
            QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
    };
    try {
        choisi_ = exec(QPoint(x, y));
        TMenuUtilitaires::Choisir(choisi_);
    } catch (...) {
        // An exception from the closing callback is dropped here, so the first one is the one
        // rethrown.
        try {
            ApresFermeture();
        } catch (...) {
        }
        retablir();
        throw;
    }
    try {
        ApresFermeture();
    } catch (...) {
        retablir();
        throw;
    }
    retablir();
}

void TOLPopupMenu::ApresFermeture()
{
    if (OnPopupClosed)
        OnPopupClosed();
}

void TOLPopupMenu::ApresDessin(QMenu* menu)
{
    enOuverture_ = false;
    if (!FlatMenu || RayonCourbure <= 0)
        return;
    const QRegion region = TMenuUtilitaires::RegionMenu(menu->size(), RayonCourbure);
    // Setting a mask can bring another paint, so an unchanged region is not set again.
    if (menu->mask() != region)
        menu->setMask(region);
}
