/*
 * Gives the menu bar its own item sizes and drawing, creates its drop-downs and ends keyboard use
 * when the user clicks elsewhere. TStyleBarre measures and paints through TMenuUtilitaires, taking
 * each item's state from PlaceBarre and the background from Color. Drop-downs report their opening
 * and closing through NotifyEnterLoop. While the bar has the focus, an application-wide filter
 * passes mouse presses to ClicHorsBarre, which may send the bar an Escape.
 */
#include "ui/controles/OLMainMenu.h"

#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// The bar's style: the items' sizes from the font they are drawn in; the
// items drawn as the drop-downs draw theirs, the room around them and the
// bar's panel in the menu's colour.
class TStyleBarre : public TOLStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& taille,
                           const QWidget* widget) const override
    {
        const auto* barre = qobject_cast<const TOLMainMenu*>(widget);
        const auto* element = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuBarItem || !barre || !element)
            return TOLStyle::sizeFromContents(type, option, taille, widget);
        const QFontMetrics police(TMenuUtilitaires::PoliceElement(*barre, TGenreElementMenu::Barre));
        const QSize texte = police.size(Qt::TextShowMnemonic | Qt::TextSingleLine, element->text);
        // The base style receives the text measured in the item's own font instead of the size
        // passed in. A text of 40 x 15 gives a width of 48 and a height of at least 19, more if
        // the base style asks for it.
        const QSize propre = TOLStyle::sizeFromContents(type, option, texte, widget);
        return {texte.width() + 2 * 4, std::max(propre.height(), texte.height() + 4)};
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* peintre,
                     const QWidget* widget) const override
    {
        const auto* barre = qobject_cast<const TOLMainMenu*>(widget);
        if (barre && element == CE_MenuBarEmptyArea) {
            peintre->fillRect(option->rect, VersQColor(barre->Color));
            return;
        }
        if (barre && element == CE_MenuBarItem) {
            // The bar's item at that place.
            for (QAction* action : barre->actions())
                if (action->isVisible() && barre->actionGeometry(action) == option->rect) {
                    peintre->save();
                    TMenuUtilitaires::Dessiner(*barre, *peintre, option->rect, barre->PlaceBarre(action),
                                               action->text(), QString(), QIcon());
                    peintre->restore();
                    return;
                }
        }
        TOLStyle::drawControl(element, option, peintre, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* peintre,
                       const QWidget* widget) const override
    {
        if (const auto* barre = qobject_cast<const TOLMainMenu*>(widget); barre && element == PE_PanelMenuBar) {
            peintre->fillRect(option->rect, VersQColor(barre->Color));
            return;
        }
        TOLStyle::drawPrimitive(element, option, peintre, widget);
    }
};

} // namespace

TOLMainMenu::TOLMainMenu(QWidget* parent) : QMenuBar(parent)
{
    auto* style = new TStyleBarre;
    // setStyle does not take ownership, so the bar becomes the style's parent and deletes it.
    style->setParent(this);
    setStyle(style);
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
    // The bar emits this signal for actions chosen in its menus too, so one connection serves them
    // all.
    connect(this, &QMenuBar::triggered, this, [](QAction* element) { TMenuUtilitaires::Choisir(element); });
}

TOLMenuDessine* TOLMainMenu::AjouterMenu(const QString& titre)
{
    auto* menu = new TOLMenuDessine(this, this);
    menu->setTitle(titre);
    addMenu(menu);
    // NotifyEnterLoop is tested when the menu opens or closes, not here, so it may be assigned
    // after the menus are created.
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

TPlaceElementMenu TOLMainMenu::PlaceBarre(const QAction* element) const
{
    TPlaceElementMenu place;
    place.genre = TGenreElementMenu::Barre;
    // The highlight follows the bar's active action, whether mouse or keyboard chose it. The
    // element must not be null, as it is read just below.
    place.selectionne = element == activeAction();
    place.actif = element->isEnabled();
    place.droiteAGauche = isRightToLeft();
    place.menuPrincipal = true;
    return place;
}

// Calls go in pairs, true then false. A second true before the false would save the setting
// already turned off, and the animation would not come back; if it was off at the start, false
// leaves it off.
void TOLMainMenu::SuspendreAnimationMenus(bool entree)
{
    if (entree) {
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
    // Comparing first avoids setting the same mask after every drawing; a menu whose size has
    // changed gets a new region and so a new mask.
    if (menu->mask() != region)
        menu->setMask(region);
}

// The application's mouse presses, for the bar that holds the keyboard.
class TClicsHorsBarre : public QObject {
public:
    explicit TClicsHorsBarre(TOLMainMenu* barre) : QObject(barre), barre_(barre) {}

protected:
    bool eventFilter(QObject* objet, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            barre_->ClicHorsBarre(objet);
        // Never consumes the press: the click still acts on what it hit.
        return false;
    }

private:
    TOLMainMenu* barre_;
};

void TOLMainMenu::focusInEvent(QFocusEvent* e)
{
    QMenuBar::focusInEvent(e);
    // The filter is created at the first focus, owned by the bar and reused. It is installed only
    // while the bar has the focus, so other times cost nothing.
    if (!clics_)
        clics_ = new TClicsHorsBarre(this);
    QCoreApplication::instance()->installEventFilter(clics_);
}

void TOLMainMenu::focusOutEvent(QFocusEvent* e)
{
    if (clics_)
        QCoreApplication::instance()->removeEventFilter(clics_);
    QMenuBar::focusOutEvent(e);
}

void TOLMainMenu::ClicHorsBarre(QObject* cible)
{
    // Presses on the bar itself are left to it. The widget test also makes the cast below valid,
    // since the application filter sees presses sent to non-widget objects such as native windows.
    if (cible == this || !cible->isWidgetType() || !hasFocus() || !activeAction())
        return;
    const QMenu* deroulant = activeAction()->menu();
    // A click in another window, or one made while the active item's drop-down is open, does not
    // end the keyboard use here.
    if (static_cast<QWidget*>(cible)->window() != window() || (deroulant && deroulant->isVisible()))
        return;
    // Escape ends the bar's keyboard use and gives the keyboard back.
    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent is synchronous, so the bar has handled the Escape before the click is delivered.
    // The key event passes through the same filter, which ignores it because it is no mouse press.
    QCoreApplication::sendEvent(this, &echap);
}
