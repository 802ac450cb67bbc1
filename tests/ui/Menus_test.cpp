/*
 * Checks the menus by what can be measured from outside: item sizes, item kinds, pixels of
 * captured images, window masks and the application's menu animation setting. Geometry and
 * painting tests show a menu without blocking, then read item rectangles and compare pixels at
 * offsets from them. Tests of the blocking Popup queue a zero-delay timer first, and its callback
 * acts on the menu from inside that loop and ends it. The last test drives a real window with
 * clicks and keys. The animation setting belongs to the whole application, so the tests that
 * depend on it set it themselves before checking.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "tests/support/TestSupport.h"
#include "ui/controles/MenuUtilitaires.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLMainMenu.h"
#include "ui/controles/OLPopupMenu.h"
#include "ui/controles/OLSkinMenu.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/style/OLbsSkinData.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Turns the general effects on as well, because Qt reports a single effect as enabled only while
// UI_General is enabled too. Without that line, a later check that the menu animation is on could
// fail whatever value was passed here.
void animationMenus(bool active)
{
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, active);
}

// Shows the menu without waiting on it, for measures and screenshots.
void montrer(QMenu& menu)
{
    // QMenu::popup returns at once, where exec would wait for a choice. Callers can therefore read
    // item rectangles straight away, and they close the menu themselves.
    menu.popup(QPoint(200, 200));
    menu.adjustSize();
}

} // namespace

TEST(Menus, ItemHeightsFirstItemFourHigher)
{
    qztest::applicationWidgets();
    TOLPopupMenu menu;
    QAction* a = menu.AjouterElement("Ouvrir", [] {});
    QAction* separateur = menu.addSeparator();
    QAction* b = menu.AjouterElement("Fermer", [] {});
    QAction* c = menu.AjouterElement("Quitter", [] {});
    montrer(menu);
    // The first item gets 4 pixels more than the others, 21 + 4 = 25. A separator that is not
    // first has the full item height here, unlike in the main menu's drop-downs below.
    EXPECT_EQ(menu.actionGeometry(a).height(), 25);
    EXPECT_EQ(menu.actionGeometry(separateur).height(), 21);
    EXPECT_EQ(menu.actionGeometry(b).height(), 21);
    EXPECT_EQ(menu.actionGeometry(c).height(), 21);
    EXPECT_EQ(menu.actionGeometry(a).top(), 0);
    menu.close();

    // The main menu's drop-downs, items 17 high: 21, 17, separators 10 (no
    // margin on a first separator).
    TOLMainMenu principal;
    // The drop-down has no height of its own set. It takes the 17 from the main menu, which gives
    // 17 + 4 = 21 for its first item and 17 for the last.
    principal.MenuItemHeight = 17;
    TOLMenuDessine* fichier = principal.AjouterMenu("&Fichier");
    QAction* premier = fichier->AjouterElement("Nouveau", [] {});
    QAction* sep = fichier->addSeparator();
    QAction* dernier = fichier->AjouterElement("Quitter", [] {});
    montrer(*fichier);
    EXPECT_EQ(fichier->actionGeometry(premier).height(), 21);
    EXPECT_EQ(fichier->actionGeometry(sep).height(), 10);
    EXPECT_EQ(fichier->actionGeometry(dernier).height(), 17);
    fichier->close();

    // One call to Mesurer without any menu: the kind of item, whether it is the first, whether it
    // belongs to a main menu, and the height expected.
    struct Cas {
        TGenreElementMenu genre;
        bool premier, principal;
        int hauteur;
    };
    TProprietesMenu m;
    m.MenuItemHeight = 17;
    m.SeparatorHeight = 10;
    // The same first separator is measured twice: 10 + 4 = 14 in a popup menu, but 10 in a main
    // menu, where the margin is left out. A title that comes first does get the margin there, 17 +
    // 4 = 21, and an ordinary item further down stays at 17.
    for (const Cas k : {Cas{TGenreElementMenu::Separateur, true, false, 14},
                        Cas{TGenreElementMenu::Separateur, true, true, 10},
                        Cas{TGenreElementMenu::Titre, true, true, 21}, Cas{TGenreElementMenu::Ordinaire, false, true, 17}}) {
        const QFontMetrics fm(QApplication::font());
        EXPECT_EQ(TMenuUtilitaires::Mesurer(m, fm, "x", "", k.genre, k.premier, k.principal).height(), k.hauteur);
    }
}

TEST(Menus, WidthsAndBar)
{
    qztest::applicationWidgets();
    TProprietesMenu m;
    m.BarWidth = 20;
    const QFontMetrics fm(QApplication::font());
    // Text widths are measured with the same font metrics that are handed to Mesurer, so the
    // expected sums hold whatever font the machine has.
    const int texte = fm.horizontalAdvance("Ouvrir");
    const int raccourci = fm.horizontalAdvance("Ctrl+O");
    // A popup item is as wide as its two texts plus 40, of which 20 is the bar. The same item in a
    // main menu's drop-down gets 60. An item on the bar itself has the bare width of its text,
    // with no bar or margin added.
    EXPECT_EQ(TMenuUtilitaires::Mesurer(m, fm, "Ouvrir", "Ctrl+O", TGenreElementMenu::Ordinaire, false, false).width(),
              texte + raccourci + 20 + 20);
    EXPECT_EQ(TMenuUtilitaires::Mesurer(m, fm, "Ouvrir", "Ctrl+O", TGenreElementMenu::Ordinaire, false, true).width(),
              texte + raccourci + 20 + 40);
    EXPECT_EQ(TMenuUtilitaires::Mesurer(m, fm, "Ouvrir", "", TGenreElementMenu::Barre, false, true).width(), texte);

    // Pictures 24 wide widen the bar to 26.
    m.LargeurImages = 24;
    // The bar takes the larger of BarWidth and the pictures' width plus 2: 24 + 2 = 26 beats 20,
    // while 16 + 2 = 18 does not. With false as second argument the pictures do not count, and
    // BarWidth is returned as it is.
    EXPECT_EQ(TMenuUtilitaires::LargeurBarre(m, true), 26);
    EXPECT_EQ(TMenuUtilitaires::LargeurBarre(m, false), 20);
    m.LargeurImages = 16;
    EXPECT_EQ(TMenuUtilitaires::LargeurBarre(m, true), 20);
}

TEST(Menus, KindsOfItemsAndVisibleEnds)
{
    qztest::applicationWidgets();
    TOLPopupMenu menu;
    QAction* titre = menu.AjouterTitre("&Actions");
    QAction* ordinaire = menu.AjouterElement("Ouvrir", [] {});
    QAction* separateur = menu.addSeparator();
    TOLMenuDessine* sous = menu.AjouterSousMenu("Plus");
    // Added last and then hidden, so that the last visible index differs from the last index.
    QAction* cache = menu.AjouterElement("Cach\xC3\xA9", [] {});
    cache->setVisible(false);
    EXPECT_EQ(TMenuUtilitaires::Genre(titre), TGenreElementMenu::Titre);
    EXPECT_EQ(TMenuUtilitaires::Genre(ordinaire), TGenreElementMenu::Ordinaire);
    EXPECT_EQ(TMenuUtilitaires::Genre(separateur), TGenreElementMenu::Separateur);
    // A submenu's entry has no click handler of its own, yet it counts as an ordinary item and not
    // as a title.
    EXPECT_EQ(TMenuUtilitaires::Genre(sous->menuAction()), TGenreElementMenu::Ordinaire);
    // The second argument says that the item stands on a menu bar, and it overrides the kind the
    // action would otherwise have.
    EXPECT_EQ(TMenuUtilitaires::Genre(ordinaire, true), TGenreElementMenu::Barre);
    // Every ampersand goes, the doubled one included, where Qt would show "&&" as a single "&".
    // Both spaces around it stay, hence the two spaces expected.
    EXPECT_EQ(TMenuUtilitaires::SansEsperluettes("&Actions && co"), "Actions  co");
    EXPECT_EQ(TMenuUtilitaires::PremierVisible(&menu), 0);
    // Indexes count every action, separators included: title 0, item 1, separator 2, submenu 3,
    // hidden item 4. The last one visible is therefore 3.
    EXPECT_EQ(TMenuUtilitaires::DernierVisible(&menu), 3);
    // A submenu takes its drawing properties from the menu it was added to.
    EXPECT_EQ(sous->Dessin(), &menu);
    // An empty handler turns the item into a title: the kind is worked out from the handler each
    // time it is asked for, not fixed when the item is added.
    TMenuUtilitaires::DefinirOnClick(ordinaire, {});
    EXPECT_EQ(TMenuUtilitaires::Genre(ordinaire), TGenreElementMenu::Titre);
}

TEST(Menus, DrawnItemsTitlesNeverHighlighted)
{
    qztest::applicationWidgets();
    TOLPopupMenu menu;
    // Without the gradient each part is painted in one plain colour, and the colours below all
    // differ, so a single pixel tells which part was drawn there.
    menu.Degrade = false;
    menu.Color = 0xFFFFFF;
    menu.BarColor = 0xC0C0C0;
    menu.SelectedColor = 0x0000FF;
    menu.SelectedBorderColor = 0x00FF00;
    menu.SeparatorColor = 0xFF0000;
    QAction* titre = menu.AjouterTitre("&Titre");
    QAction* ouvrir = menu.AjouterElement("Ouvrir", [] {});
    QAction* separateur = menu.addSeparator();
    QAction* inactif = menu.AjouterElement("Inactif", [] {});
    inactif->setEnabled(false);
    montrer(menu);

    menu.setActiveAction(ouvrir);
    QImage image = qztest::capturer(menu, "menu-element-courant");
    const QRect r = menu.actionGeometry(ouvrir);
    // The outermost column shows the border of the selection and the pixel 2 further in shows its
    // fill. That second pixel lies where the bar would be, so the selection covers the bar too.
    EXPECT_EQ(qztest::pixel(image, r.left(), r.center().y()), 0x00FF00u);
    EXPECT_EQ(qztest::pixel(image, r.left() + 2, r.top() + 2), 0x0000FFu);
    const QRect rs = menu.actionGeometry(separateur);
    EXPECT_EQ(qztest::pixel(image, rs.left() + 2, rs.center().y()), 0xC0C0C0u);
    // The line is looked for at top + height / 2, which is 10 rows down for a separator 21 high.
    // QRect::center gives the same row for an odd height but one row higher for an even one. The
    // line stops short of the right edge, so the column next to the last is still background.
    EXPECT_EQ(qztest::pixel(image, rs.center().x(), (rs.top() + rs.top() + rs.height()) / 2), 0xFF0000u);
    EXPECT_EQ(qztest::pixel(image, rs.right() - 1, (rs.top() + rs.top() + rs.height()) / 2), 0xFFFFFFu);

    // Making the title the active action stands for the mouse passing over it. The bar and the
    // background must both show through, with neither selection colour.
    menu.setActiveAction(titre);
    image = qztest::capturer(menu, "menu-titre-survole");
    const QRect rt = menu.actionGeometry(titre);
    EXPECT_EQ(qztest::pixel(image, rt.left() + 2, rt.center().y()), 0xC0C0C0u);
    EXPECT_EQ(qztest::pixel(image, rt.right() - 2, rt.center().y()), 0xFFFFFFu);

    menu.setActiveAction(inactif);
    image = qztest::capturer(menu, "menu-inactif-survole");
    const QRect ri = menu.actionGeometry(inactif);
    EXPECT_EQ(qztest::pixel(image, ri.right() - 2, ri.center().y()), 0xFFFFFFu);
    // Where the glyphs fall depends on the font, so the text's area is searched instead of one
    // fixed pixel. A single pixel of the exact grey is enough to show that the disabled text was
    // drawn.
    bool gris = false;
    for (int x = ri.left() + 24; x < ri.left() + 60; ++x)
        for (int y = ri.top(); y < ri.bottom(); ++y)
            gris = gris || qztest::pixel(image, x, y) == 0x808080u;
    EXPECT_TRUE(gris);
    menu.close();
}

TEST(Menus, SkinnedPopupColours)
{
    qztest::applicationWidgets();
    const TJeuxCouleurs& j = JeuCouleursMenthe();
    TProprietesMenu plat;
    // CouleursDuJeu reads Degrade from the properties it fills in, so the flag has to be set
    // before the call. Left at its default further down, the same call gives the gradient colours.
    plat.Degrade = false;
    TOLSkinPopupMenu::CouleursDuJeu(j, plat);
    EXPECT_EQ(plat.Color, j.Nuance4);
    EXPECT_EQ(plat.BarColor, j.Nuance4);
    EXPECT_EQ(plat.BarWidth, 10);
    EXPECT_EQ(plat.SelectedColor, j.Nuance6);
    EXPECT_EQ(plat.SelectedBorderColor, j.Nuance4);
    EXPECT_EQ(plat.SeparatorColor, j.Nuance6);

    // With the gradient: shifts of fractions of a percent on whole-number
    // hue, saturation and lightness, so the lightest shade and Nuance4 come
    // back within the rounding of those units.
    TProprietesMenu degrade;
    TOLSkinPopupMenu::CouleursDuJeu(j, degrade);
    // Compares the three colour bytes one by one and allows a difference of 3 in each: 0xFF and
    // 0xFC are close, 0xFF and 0xFB are not. The casts to int let the difference be negative
    // before abs is taken.
    auto proche = [](TColor a, TColor b) {
        for (int d = 0; d <= 16; d += 8)
            if (std::abs(static_cast<int>((a >> d) & 0xFF) - static_cast<int>((b >> d) & 0xFF)) > 3)
                return false;
        return true;
    };
    EXPECT_TRUE(proche(degrade.Color, j.Nuance1)) << std::hex << degrade.Color << " " << j.Nuance1;
    EXPECT_EQ(degrade.BarColor, degrade.Color);
    EXPECT_TRUE(proche(degrade.EndGradientColor, j.Nuance4)) << std::hex << degrade.EndGradientColor << " " << j.Nuance4;

    // At Popup, from the skin of the control it pops up for.
    TOLbsSkinData skin;
    // The menu is given no skin itself. It can only find one by going through PopupComponent to
    // the panel, and from there to the panel's skin data.
    skin.SetSkinJeuxCouleurs(j);
    TOLSkinPanelTitre bande;
    bande.SetOLSkinData(&skin);
    TOLSkinPopupMenu menu;
    menu.Degrade = false;
    menu.PopupComponent = &bande;
    QAction* ouvrir = menu.AjouterElement("Ouvrir", [] {});
    menu.AjouterTitre("Titre");
    QImage image;
    // Popup does not return until the menu is closed, so the capture is queued beforehand and runs
    // inside the menu's loop. The callback has to close the menu, or the test would hang.
    QTimer::singleShot(0, [&] {
        menu.setActiveAction(ouvrir);
        image = qztest::capturer(menu, "menu-habille-menthe");
        menu.close();
    });
    menu.Popup(100, 100);
    EXPECT_EQ(menu.Color, j.Nuance4);
    // The image is still null if the callback never ran, and the pixel checks below would mean
    // nothing.
    ASSERT_FALSE(image.isNull());
    const QRect r = menu.actionGeometry(ouvrir);
    EXPECT_EQ(qztest::pixel(image, r.left() + 3, r.bottom() - 2), j.Nuance6);
    EXPECT_EQ(qztest::pixel(image, image.width() / 2, image.height() - 4), j.Nuance4);
    // Rounded window, top-left corner square.
    EXPECT_TRUE(menu.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(menu.mask().contains(QPoint(menu.width() - 1, menu.height() - 1)));
}

TEST(Menus, GradientBehindTheItems)
{
    qztest::applicationWidgets();
    TOLPopupMenu menu;
    menu.Color = 0xFFFFFF;
    menu.EndGradientColor = 0x800000;
    QAction* a = menu.AjouterElement("Un \xC3\xA9l\xC3\xA9ment assez long", [] {});
    menu.AjouterElement("Deux", [] {});
    montrer(menu);
    const QImage image = qztest::capturer(menu, "menu-degrade");
    const QRect r = menu.actionGeometry(a);
    // The gradient runs from left to right with one colour for each column, so the index into the
    // list is the distance from the item's left edge. The column at right() - 1 has index width -
    // 2: in an item 100 wide, that is 98.
    const auto degrade = TOLDessinerObjet::CouleursDegrade(r.width(), {0xFFFFFF, 0x800000});
    // The bar does not show under the gradient; the first item's margin too.
    EXPECT_EQ(qztest::pixel(image, r.left() + 2, r.top() + 1), degrade[2]);
    EXPECT_EQ(qztest::pixel(image, r.left() + 5, r.center().y() + 8), degrade[5]);
    EXPECT_EQ(qztest::pixel(image, r.right() - 1, r.center().y()), degrade[static_cast<std::size_t>(r.width() - 2)]);
    menu.close();
}

TEST(Menus, AnimationSettingRestoredAfterTheMenuEvenWhenAHandlerThrows)
{
    qztest::applicationWidgets();
    // Both starting values are tried, because a menu that simply switched the animation on at the
    // end would pass with true alone.
    for (const bool avant : {true, false}) {
        SCOPED_TRACE(avant);
        animationMenus(avant);
        TOLPopupMenu menu;
        // Starts as true so that finding it false later proves two things: the handler ran, and
        // the animation was still off while it did.
        bool pendant = true;
        int fermetures = 0;
        menu.OnPopupClosed = [&] { ++fermetures; };
        QAction* lever = menu.AjouterElement("Lever", [&] {
            pendant = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
            throw std::runtime_error("gestionnaire");
        });
        QTimer::singleShot(0, [&] {
            menu.setActiveAction(lever);
            QTest::keyClick(&menu, Qt::Key_Return);
        });
        // The exception has to reach the caller of Popup, with the closing told once, the chosen
        // item kept and the setting put back on the way out.
        EXPECT_THROW(menu.Popup(50, 50), std::runtime_error);
        EXPECT_FALSE(pendant);
        EXPECT_EQ(fermetures, 1);
        EXPECT_EQ(menu.ElementChoisi(), lever);
        EXPECT_EQ(QApplication::isEffectEnabled(Qt::UI_AnimateMenu), avant);

        // Closed without a choice.
        QTimer::singleShot(0, [&] { menu.close(); });
        menu.Popup(50, 50);
        // The choice made in the first run must not survive into a run that ends without one. The
        // count of closings carries on from the first run, hence 2.
        EXPECT_EQ(menu.ElementChoisi(), nullptr);
        EXPECT_EQ(fermetures, 2);
        EXPECT_EQ(QApplication::isEffectEnabled(Qt::UI_AnimateMenu), avant);
    }
}

TEST(MainMenu, AnimationSuspendedWhileInUse)
{
    qztest::applicationWidgets();
    TOLMainMenu menu;
    animationMenus(true);
    menu.SuspendreAnimationMenus(true);
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
    menu.SuspendreAnimationMenus(false);
    EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));

    // Ending the suspension restores the earlier value. Since the animation was off before, it
    // must stay off.
    animationMenus(false);
    menu.SuspendreAnimationMenus(true);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    menu.SuspendreAnimationMenus(false);
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));

    // The drop-downs tell the menu loop's start and end.
    std::vector<bool> boucle;
    // Receives true when a drop-down opens and false when it closes. It works for a menu shown
    // without blocking as well, since montrer runs no loop.
    menu.NotifyEnterLoop = [&](bool entree) { boucle.push_back(entree); };
    TOLMenuDessine* fichier = menu.AjouterMenu("Fichier");
    fichier->AjouterElement("Quitter", [] {});
    montrer(*fichier);
    fichier->close();
    EXPECT_EQ(boucle, (std::vector<bool>{true, false}));
}

TEST(MainMenu, BarItemsOnTheMenuColourDropDownsWithBarAndTitles)
{
    qztest::applicationWidgets();
    // Declared before the menu, so it is destroyed after it. In the other order the window would
    // delete a child that lives on the stack.
    QWidget fenetre;
    fenetre.resize(400, 200);
    TOLMainMenu menu(&fenetre);
    menu.Color = 0xECECEC;
    menu.EndGradientColor = 0xCBCBCB;
    menu.BarColor = 0xECECEC;
    menu.SelectedColor = 0x818181;
    menu.SelectedBorderColor = 0x818181;
    menu.FontColor = 0x000000;
    menu.FlatMenu = true;
    TOLMenuDessine* fichier = menu.AjouterMenu("&Fichier");
    menu.AjouterMenu("&Aide");
    QAction* titre = fichier->AjouterTitre("&Plannings");
    int clics = 0;
    QAction* quitter = fichier->AjouterElement("Quitter", [&] { ++clics; });
    menu.setGeometry(0, 0, 400, menu.sizeHint().height());
    fenetre.show();
    const QImage barre = qztest::capturer(menu, "menu-principal-barre");
    const QRect r = menu.actionGeometry(fichier->menuAction());
    // Opposite corners of the item have the same colour although EndGradientColor differs from
    // Color, so the gradient is not painted on the bar.
    EXPECT_EQ(qztest::pixel(barre, r.left() + 1, r.top() + 1), 0xECECECu);
    EXPECT_EQ(qztest::pixel(barre, r.right() - 1, r.bottom() - 1), 0xECECECu);

    montrer(*fichier);
    fichier->setActiveAction(titre);
    const QImage deroulant = qztest::capturer(*fichier, "menu-principal-deroulant");
    const QRect rt = fichier->actionGeometry(titre);
    // Only the selection colour is ruled out, because the background at that column depends on the
    // gradient and the menu's width.
    EXPECT_NE(qztest::pixel(deroulant, rt.right() - 2, rt.center().y()), 0x818181u);
    EXPECT_TRUE(fichier->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(fichier->mask().contains(QPoint(fichier->width() - 1, fichier->height() - 1)));

    quitter->trigger();
    EXPECT_EQ(clics, 1);
    fichier->close();
}

// A drop-down opened from the bar, a command made current with Down, then
// left with Escape: the bar keeps its title highlighted for the keyboard,
// and the next click elsewhere in the window, on a part that takes no
// focus, ends that as it does the menu's use: the title is drawn plain, the
// keyboard goes back to the control that had it.
TEST(MainMenu, EscapeThenAClickElsewhereLeavesTheBar)
{
    qztest::applicationWidgets();
    QWidget fenetre;
    fenetre.resize(400, 200);
    TOLMainMenu barre(&fenetre);
    TOLMenuDessine* fichier = barre.AjouterMenu("Fichier");
    fichier->AjouterElement("Ouvrir", [] {});
    TOLMenuDessine* preferences = barre.AjouterMenu("Pr\u00E9f\u00E9rences");
    preferences->AjouterElement("Verrouillage", [] {});
    barre.setGeometry(0, 0, 400, barre.sizeHint().height());
    // A plain QWidget takes no focus when clicked. It covers rows 50 to 149, so the click at (200,
    // 100) below lands on it, away from both the bar and the edit box.
    QWidget fond(&fenetre);
    fond.setGeometry(0, 50, 400, 100);
    QLineEdit champ(&fenetre);
    champ.setGeometry(10, 160, 100, 20);
    fenetre.show();
    fenetre.activateWindow();
    // Qt gives the keyboard focus only within the active window, so the focus checks need this
    // wait first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre, qztest::DelaiGardeMs));
    champ.setFocus();

    QAction* titre = preferences->menuAction();
    QTest::mouseClick(&barre, Qt::LeftButton, {}, barre.actionGeometry(titre).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preferences, qztest::DelaiGardeMs));
    QTest::keyClick(preferences, Qt::Key_Down);
    QTest::keyClick(preferences, Qt::Key_Escape);
    ASSERT_TRUE(qztest::attendreQue([&] { return !preferences->isVisible(); }));
    EXPECT_EQ(barre.activeAction(), titre) << "highlighted for the keyboard after Escape";
    // activeAction is Qt's own state, while selectionne is what the bar uses to place and draw the
    // title. The two are checked separately because both must change together.
    EXPECT_TRUE(barre.PlaceBarre(titre).selectionne);
    qztest::capturer(barre, "menu-barre-apres-echap");

    // Sent to the window and not to the widget, so that Qt chooses the receiver by position, as it
    // does for a real click.
    QTest::mouseClick(fenetre.windowHandle(), Qt::LeftButton, {}, QPoint(200, 100));
    qztest::capturer(barre, "menu-barre-apres-echap-puis-clic");
    EXPECT_EQ(barre.activeAction(), nullptr);
    EXPECT_FALSE(barre.PlaceBarre(titre).selectionne);
    EXPECT_EQ(QApplication::focusWidget(), &champ);
    EXPECT_FALSE(preferences->isVisible());
}
