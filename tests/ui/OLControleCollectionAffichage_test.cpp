/*
 * Drives a tab control over a small model of tabs and displays, and checks its layout, its choice
 * of current object, its activation rules and the life of the menus its tabs open. Banc builds the
 * model and keeps a journal in which "on" entries come from the model and "page" entries from the
 * control, so their order can be compared. Hover time runs on a fake clock, with the shared tab
 * timer's handler called by hand. The last tests follow tabs and menus through QPointer, because
 * both are hidden first and deleted later, from the event loop.
 */
#include "platform/MessageLoop.h"
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/Horloge.h"
#include "ui/controles/OLControleCollectionAffichage.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tabs of fixed widths per caption mode, to lay out by numbers.
class OngletFixe : public TGraphicTab {
public:
    // Both widths are copied when the tab is built, so a later change to the control's largeurs
    // does not reach a tab that already exists.
    OngletFixe(TOLControleCollectionAffichage* c, TObjetAffichage* o, int large, int court)
        : TGraphicTab(c, o), large_(large), court_(court) {}
    int LargeurPourMode(int mode) override { return mode == 0 ? large_ : court_; }

private:
    int large_, court_;
};

class ControleFixe : public TOLControleCollectionAffichage {
public:
    std::map<std::string, int> largeurs;

protected:
    TGraphicTab* CreerOnglet(TObjetAffichage* objet) override
    {
        // Objects without an entry get the ordinary tab of the base class. The map must be filled
        // before the collection is attached, since it is read while the tabs are created.
        const auto it = largeurs.find(objet->Nom);
        if (it == largeurs.end())
            return TOLControleCollectionAffichage::CreerOnglet(objet);
        return new OngletFixe(this, objet, it->second, 40);
    }
};

// A work group of tabs A, B, C (each with displays 1 and 2) and a journal
// of the control's and the model's events.
struct Banc {
    // The callbacks set below capture this, so a Banc must stay where it was built. Tests declare
    // it before their control, which is therefore destroyed first, while the model still exists.
    // onglets holds plain pointers and deletes nothing.
    std::unique_ptr<TGroupeDeTravail> groupe = std::make_unique<TGroupeDeTravail>("G");
    std::vector<TOnglet*> onglets;
    std::vector<std::string> journal;

    Banc()
    {
        qztest::applicationWidgets();
        groupe->DefinirJeuCouleurs(JeuCouleursOlive());
        for (const char* nom : {"A", "B", "C"}) {
            auto* onglet = new TOnglet(groupe->Onglets(), nom);
            onglet->Libelle = std::string("Onglet ") + nom;
            for (const char* n : {"1", "2"}) {
                auto* a = new TAffichage(onglet->Affichages(), nom + std::string(n));
                a->Libelle = std::string("Affichage ") + nom + n;
            }
            onglet->Affichages()->FixerCourant(onglet->Affichages()->Objet(0));
            onglet->SurActivation = [this](TObjetAffichage* s, bool, bool) { journal.push_back("on " + s->Nom); };
            // The model's question only ever clears ok, for the tab named in refuse, and leaves it
            // untouched otherwise. The control's query in Brancher assigns ok outright, true or
            // false.
            onglet->SurPeutChanger = [this](TObjetAffichage* s, bool, bool& ok) {
                if (s->Nom == refuse)
                    ok = false;
            };
            onglets.push_back(onglet);
        }
    }
    void Brancher(TOLControleCollectionAffichage& c)
    {
        c.OnPageActivate = [this](QObject*, TObjetAffichage* o) { journal.push_back("page " + o->Nom); };
        c.OnQueryPageActivate = [this](QObject*, TObjetAffichage* o, bool& ok) { ok = o->Nom != refusePage; };
    }
    std::string refuse;
    std::string refusePage;
};

// A point a third of the way across and halfway down, in the tab's own coordinates. Staying left
// of the centre keeps it well away from the right edge, where neighbouring tabs overlap.
QPoint Milieu(const TGraphicTab* onglet) { return QPoint(onglet->width() / 3, onglet->height() / 2); }

} // namespace

TEST(ControleOnglets, CaptionModeSwitchesWhenTheTabsNoLongerFitAndTabsAreLaidOutFromEitherSide)
{
    struct Cas {
        int largeur;
        TLeftRight alignement;
        int mode;
        std::vector<int> gauches; // A, B, C
    };
    // Tabs start at 8 and overlap by 5: 8, 8 + 60 - 5 = 63, 63 + 70 - 5 = 128. The last one ends
    // at 128 + 80 = 208, which does not yet fit a width of 208 but does fit 209. Below that, mode
    // 1 makes them 40 wide: 8, 43, 78. From the right, C starts at 300 - 8 - 80 = 212, B at 212 +
    // 5 - 70 = 147 and A at 147 + 5 - 60 = 92.
    const Cas cas[] = {
        {208, taLeftJustify, 1, {8, 43, 78}},
        {209, taLeftJustify, 0, {8, 63, 128}},
        {300, taLeftJustify, 0, {8, 63, 128}},
        // The collection's last object at the right edge, 8 pixels from it.
        {300, taRightJustify, 0, {92, 147, 212}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.largeur);
        Banc banc;
        ControleFixe controle;
        controle.largeurs = {{"A", 60}, {"B", 70}, {"C", 80}};
        controle.Alignement = c.alignement;
        controle.resize(c.largeur, controle.height());
        controle.show();
        controle.AttacherCollection(banc.groupe->Onglets());
        EXPECT_EQ(controle.ModeLibelle(), c.mode);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(controle.OngletDe(banc.onglets[static_cast<std::size_t>(i)])->x(), c.gauches[static_cast<std::size_t>(i)]);
        EXPECT_EQ(controle.Chevauchement, 5u);
    }
}

TEST(ControleOnglets, AttachingChoosesTheLastVisibleObjectWithoutModelEvents)
{
    Banc banc;
    banc.groupe->Onglets()->FixerCourant(banc.onglets[1]);
    banc.onglets[1]->Visible = false;
    banc.onglets[2]->Visible = false;
    // D is added after the Banc was built, so it has no caption, displays or callbacks. Hiding it
    // along with B and C leaves A as the one object that can be chosen, although B was current.
    banc.onglets.push_back(new TOnglet(banc.groupe->Onglets(), "D"));
    banc.onglets[3]->Visible = false;
    TOLControleCollectionAffichage controle;
    banc.Brancher(controle);
    controle.resize(600, controle.height());
    controle.show();
    controle.AttacherCollection(banc.groupe->Onglets());
    EXPECT_EQ(banc.groupe->Onglets()->Courant(), banc.onglets[0]);
    // Attaching reports the page through the control but raises no activation in the model: there
    // is no "on A" entry. Tests that count events after attaching clear the journal first.
    EXPECT_EQ(banc.journal, (std::vector<std::string>{"page A"}));
    ASSERT_EQ(controle.ListeOnglets().size(), 1u);
    EXPECT_EQ(controle.OngletDe(banc.onglets[1]), nullptr);

    // Tabs come and go with Visible at the next refresh; the list runs from
    // the collection's end.
    banc.onglets[2]->Visible = true;
    banc.onglets[3]->Visible = true;
    banc.onglets[3]->Actif = false;
    controle.ActualiserOnglets(false);
    ASSERT_EQ(controle.ListeOnglets().size(), 3u);
    EXPECT_EQ(controle.ListeOnglets()[0]->Objet(), banc.onglets[3]);
    EXPECT_EQ(controle.ListeOnglets()[2]->Objet(), banc.onglets[0]);
    EXPECT_FALSE(controle.OngletDe(banc.onglets[3])->isEnabled());
    // The list order is not the screen order: A is last in the list and yet stands left of C.
    EXPECT_LT(controle.OngletDe(banc.onglets[0])->x(), controle.OngletDe(banc.onglets[2])->x());
}

TEST(ControleOnglets, ClicksActivateOtherTabsUnlessRefused)
{
    Banc banc;
    banc.groupe->Onglets()->FixerCourant(banc.onglets[0]);
    TOLControleCollectionAffichage controle;
    banc.Brancher(controle);
    controle.resize(600, controle.height());
    controle.show();
    controle.AttacherCollection(banc.groupe->Onglets());
    banc.journal.clear();

    struct Cas {
        const char* clic;
        const char* refusePage;
        const char* refuseModele;
        const char* courant;
        std::vector<std::string> journal;
    };
    // The rows share one control and run in order. The accepted click comes last because it
    // changes the current tab the refused rows expect. Its journal shows the model's activation
    // before the control's page event.
    const Cas cas[] = {
        {"A", "", "", "A", {}},             // the current tab: nothing
        {"B", "B", "", "A", {}},            // refused by the control's query
        {"B", "", "B", "A", {}},            // refused by the model
        {"B", "", "", "B", {"on B", "page B"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.clic) + c.refusePage + c.refuseModele);
        banc.refusePage = c.refusePage;
        banc.refuse = c.refuseModele;
        banc.journal.clear();
        TGraphicTab* onglet = controle.OngletDe(banc.groupe->Onglets()->ObjetParNom(c.clic));
        QTest::mouseClick(onglet, Qt::LeftButton, {}, Milieu(onglet));
        EXPECT_EQ(banc.groupe->Onglets()->Courant()->Nom, c.courant);
        EXPECT_EQ(banc.journal, c.journal);
    }

    // While display buttons are being placed, every activation is refused.
    PlacementEnCours = true;
    TGraphicTab* c = controle.OngletDe(banc.onglets[2]);
    QTest::mouseClick(c, Qt::LeftButton, {}, Milieu(c));
    PlacementEnCours = false;
    EXPECT_EQ(banc.groupe->Onglets()->Courant(), banc.onglets[1]);
}

TEST(ControleOnglets, HoverMenuOpensAfterRestingAndAtOnceWhenComingBackSoon)
{
    Banc banc;
    HorlogeUI::Fausse horloge;
    banc.groupe->Onglets()->FixerCourant(banc.onglets[0]);
    banc.onglets[1]->Affichages()->Affichage(1)->Libelle.clear();
    TOLControleCollectionAffichage controle;
    controle.resize(600, controle.height());
    controle.move(100, 100);
    controle.show();
    controle.AttacherCollection(banc.groupe->Onglets());
    TGraphicTab* onglet = controle.OngletDe(banc.onglets[1]);
    const QPoint dessus = onglet->mapToGlobal(Milieu(onglet));
    const QPoint ailleurs = controle.mapToGlobal(QPoint(590, 300));

    // Each call moves the fake clock by 100 ms and then runs the timer's handler, so a rest is
    // counted in calls: after 15 (1.5 s) the menu is still closed, and the 16th opens it.
    auto tic = [&horloge] {
        horloge.Avancer(100);
        MinuterieOnglet()->SurMinuterieOnglet();
    };
    QCursor::setPos(dessus);
    // The pointer is placed before Entrer, because the handler looks at where it really is. That
    // is why a tick closes the menu further down once the pointer has moved, without a call to
    // Quitter.
    onglet->Entrer();
    TUTabTimer* minuterie = MinuterieOnglet();
    ASSERT_NE(minuterie, nullptr);
    EXPECT_TRUE(onglet->Survole());
    EXPECT_TRUE(minuterie->isActive());
    for (int i = 0; i < 15; ++i)
        tic();
    EXPECT_FALSE(minuterie->MenuOuvert());
    tic(); // 1.6 s
    ASSERT_TRUE(minuterie->MenuOuvert());
    QMenu* menu = minuterie->Menu;
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Affichage B1");
    EXPECT_EQ(menu->actions()[1]->text(), "B2 Oubli de la description !");
    EXPECT_EQ(menu->pos(), onglet->mapToGlobal(QPoint(0, onglet->height())));

    // Still on the tab: the menu stays; off the tab and the menu: it closes.
    tic();
    EXPECT_TRUE(minuterie->MenuOuvert());
    QCursor::setPos(ailleurs);
    tic();
    EXPECT_FALSE(minuterie->MenuOuvert());
    EXPECT_FALSE(onglet->Survole());
    EXPECT_EQ(minuterie->DerniereFermeture, horloge.Maintenant());

    // Back within 1.5 s: at the first tick.
    horloge.Avancer(1300);
    QCursor::setPos(dessus);
    onglet->Entrer();
    tic();
    EXPECT_TRUE(minuterie->MenuOuvert());
    QCursor::setPos(ailleurs);
    tic();
    ASSERT_FALSE(minuterie->MenuOuvert());

    // Back later: the full rest again.
    horloge.Avancer(1500);
    QCursor::setPos(dessus);
    onglet->Entrer();
    tic();
    EXPECT_FALSE(minuterie->MenuOuvert());
    onglet->Quitter();
    EXPECT_FALSE(minuterie->isActive());
    QApplication::processEvents();
}

// A click whose question opens a window with a loop of its own (the
// unlock dialog of a locked window), the mouse resting on the tab
// meanwhile: the click ends the hover. The tab's menu, not yet open or
// open before the click, does not show under that window, nor stays once
// it is closed with Escape (a new rest on the tab opens it as ever).
TEST(ControleOnglets, AClickWhoseQuestionOpensAWindowEndsTheHoverMenu)
{
    for (const bool menuAvant : {false, true}) {
        SCOPED_TRACE(menuAvant ? "menu open before the click" : "menu not yet open");
        Banc banc;
        HorlogeUI::Fausse horloge;
        banc.groupe->Onglets()->FixerCourant(banc.onglets[0]);
        TOLControleCollectionAffichage controle;
        controle.resize(600, controle.height());
        controle.move(100, 100);
        controle.show();
        controle.AttacherCollection(banc.groupe->Onglets());
        TGraphicTab* onglet = controle.OngletDe(banc.onglets[1]);
        const auto tic = [&horloge] {
            horloge.Avancer(100);
            if (TUTabTimer* m = MinuterieOnglet())
                m->SurMinuterieOnglet();
        };
        bool menuSousLaFenetre = false, question = false;
        controle.OnQueryPageActivate = [&](QObject*, TObjetAffichage*, bool& ok) {
            question = true;
            QDialog dialogue(&controle);
            dialogue.setModal(true);
            // A zero delay runs this inside the dialog's own loop, once exec has started it. The
            // menu's state has to be read here, before Escape closes the dialog. Escape also makes
            // exec return Rejected, so ok is false and A stays current.
            QTimer::singleShot(0, &dialogue, [&] {
                // Longer than the hover's rest.
                for (int i = 0; i < 20; ++i)
                    tic();
                menuSousLaFenetre = MinuterieOnglet()->MenuOuvert();
                QTest::keyClick(&dialogue, Qt::Key_Escape);
            });
            ok = dialogue.exec() == QDialog::Accepted;
        };
        QCursor::setPos(onglet->mapToGlobal(Milieu(onglet)));
        onglet->Entrer();
        ASSERT_NE(MinuterieOnglet(), nullptr);
        if (menuAvant) {
            for (int i = 0; i < 16; ++i)
                tic();
            ASSERT_TRUE(MinuterieOnglet()->MenuOuvert());
        }
        QTest::mouseClick(onglet, Qt::LeftButton, {}, Milieu(onglet));
        // Without this the checks below could pass with no dialog ever opened.
        ASSERT_TRUE(question);
        EXPECT_FALSE(menuSousLaFenetre) << "the menu showed under the click's window";
        EXPECT_FALSE(MinuterieOnglet()->MenuOuvert()) << "the menu stayed once the window closed";
        EXPECT_EQ(banc.groupe->Onglets()->Courant(), banc.onglets[0]);
        onglet->Quitter();
        QApplication::processEvents();
    }
}

TEST(ControleOnglets, MenuChoiceActivatesTheChildWithItsParents)
{
    Banc banc;
    banc.groupe->Onglets()->FixerCourant(banc.onglets[0]);
    TOLControleCollectionAffichage controle;
    controle.CocheSurMenuObjetCourant = true;
    banc.Brancher(controle);
    controle.resize(600, controle.height());
    controle.show();
    controle.AttacherCollection(banc.groupe->Onglets());
    banc.journal.clear();
    TGraphicTab* onglet = controle.OngletDe(banc.onglets[2]);
    // The Banc made C1 the current display of C. Hiding it leaves C2 as the single entry,
    // checkable but not checked because it is not the current one.
    banc.onglets[2]->Affichages()->Affichage(0)->Visible = false;
    ASSERT_TRUE(onglet->OuvrirMenu(Milieu(onglet)));
    QMenu* menu = MinuterieOnglet()->Menu;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* c2 = menu->actions()[0];
    EXPECT_TRUE(c2->isCheckable());
    EXPECT_FALSE(c2->isChecked());
    menu->close();
    c2->trigger();
    EXPECT_EQ(banc.groupe->Onglets()->Courant(), banc.onglets[2]);
    EXPECT_EQ(banc.onglets[2]->Affichages()->Courant()->Nom, "C2");
    // The choice is C2, yet the events name C: the journal's callbacks sit on the tabs and not on
    // their displays, and the control reports its own object as the page.
    EXPECT_EQ(banc.journal, (std::vector<std::string>{"on C", "page C"}));
    // A point outside the tab opens nothing.
    EXPECT_FALSE(onglet->OuvrirMenu(QPoint(-5, 2)));
    QApplication::processEvents();
}

TEST(ControleOnglets, DisablingClearsTheCurrentObjectAndGreysEveryTab)
{
    Banc banc;
    banc.groupe->Onglets()->FixerCourant(banc.onglets[0]);
    TOLControleCollectionAffichage controle;
    controle.resize(600, controle.height());
    controle.show();
    controle.AttacherCollection(banc.groupe->Onglets());
    // Disabling the control writes to the model as well: the collection is left with no current
    // object.
    controle.setEnabled(false);
    EXPECT_EQ(banc.groupe->Onglets()->Courant(), nullptr);
    for (TGraphicTab* onglet : controle.ListeOnglets()) {
        EXPECT_FALSE(onglet->isEnabled());
        EXPECT_FALSE(onglet->font().bold());
        EXPECT_EQ(onglet->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    }
    controle.setEnabled(true);
    EXPECT_TRUE(controle.OngletDe(banc.onglets[1])->isEnabled());
}

TEST(ControleOnglets, ATabFreedWhileItsMenuIsOpenTakesTheMenuWithIt)
{
    Banc banc;
    HorlogeUI::Fausse horloge;
    banc.groupe->Onglets()->FixerCourant(banc.onglets[0]);
    TOLControleCollectionAffichage controle;
    controle.resize(600, controle.height());
    controle.show();
    controle.AttacherCollection(banc.groupe->Onglets());
    TGraphicTab* onglet = controle.OngletDe(banc.onglets[1]);
    QContextMenuEvent clicDroit(QContextMenuEvent::Mouse, Milieu(onglet), onglet->mapToGlobal(Milieu(onglet)));
    QApplication::sendEvent(onglet, &clicDroit);
    TUTabTimer* minuterie = MinuterieOnglet();
    ASSERT_NE(minuterie, nullptr);
    ASSERT_TRUE(minuterie->MenuOuvert());
    QPointer<QMenu> menu = minuterie->Menu.data();

    // Detaching empties the list at once, but the tab itself is only hidden and its deletion waits
    // for the event loop. The QPointer turns null when that happens, where a plain pointer would
    // dangle. The timer is still used afterwards, so it must outlive the tab.
    QPointer<TGraphicTab> suivi = onglet;
    controle.AttacherCollection(nullptr);
    EXPECT_TRUE(controle.ListeOnglets().empty());
    EXPECT_TRUE(suivi && suivi->isHidden());
    EXPECT_TRUE(menu.isNull() || !menu->isVisible());
    EXPECT_FALSE(minuterie->MenuOuvert());
    EXPECT_FALSE(minuterie->isActive());
    EXPECT_EQ(minuterie->DerniereFermeture, horloge.Maintenant());
    // Both go once the loop runs with no handler under way.
    EXPECT_TRUE(platform::MessageLoop::runUntil([&] { return suivi.isNull() && menu.isNull(); }, qztest::DelaiGardeMs));
}

TEST(ControleOnglets, EachOpeningFillsTheTabsOneMenuAgain)
{
    Banc banc;
    banc.groupe->Onglets()->FixerCourant(banc.onglets[0]);
    TOLControleCollectionAffichage controle;
    controle.resize(600, controle.height());
    controle.show();
    controle.AttacherCollection(banc.groupe->Onglets());
    TGraphicTab* onglet = controle.OngletDe(banc.onglets[1]);
    ASSERT_TRUE(onglet->OuvrirMenu(Milieu(onglet)));
    QPointer<QMenu> menu = onglet->Menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().size(), 2);
    menu->close();
    QApplication::processEvents();
    ASSERT_TRUE(menu) << "a closed menu is kept for the next opening";

    // The same QMenu is filled afresh and now holds B2 alone. An action taken from one opening may
    // therefore be gone at the next, while the menu pointer stays valid as long as the tab does.
    banc.onglets[1]->Affichages()->Affichage(0)->Visible = false;
    ASSERT_TRUE(onglet->OuvrirMenu(Milieu(onglet)));
    EXPECT_EQ(onglet->Menu(), menu.data());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Affichage B2");
    EXPECT_EQ(MinuterieOnglet()->Menu, menu.data());
    menu->close();
    QApplication::processEvents();
}

// A choice made with the mouse runs under the menu's own click: a choice
// whose activation takes the tabs away (here the collection detached)
// leaves the menu alive until that click has returned.
TEST(ControleOnglets, ATabFreedByAChoiceOfItsMenuLeavesTheMenuUntilTheClickReturns)
{
    Banc banc;
    banc.groupe->Onglets()->FixerCourant(banc.onglets[0]);
    TOLControleCollectionAffichage controle;
    controle.resize(600, controle.height());
    controle.show();
    controle.AttacherCollection(banc.groupe->Onglets());
    // This replaces the journal callback on C. It detaches the collection in the middle of the
    // activation, so the tab whose menu is being clicked goes away while the menu's mouse handler
    // is still running.
    banc.onglets[2]->SurActivation = [&controle](TObjetAffichage*, bool, bool) { controle.AttacherCollection(nullptr); };
    TGraphicTab* onglet = controle.OngletDe(banc.onglets[2]);
    ASSERT_TRUE(onglet->OuvrirMenu(Milieu(onglet)));
    QPointer<QMenu> menu = onglet->Menu();
    ASSERT_TRUE(menu && QTest::qWaitForWindowExposed(menu, qztest::DelaiGardeMs));
    QAction* c2 = menu->actions()[1];

    // A real click on the entry is needed, as trigger() would not put the menu's own handler on
    // the call stack. The entry's rectangle is in menu coordinates, and the menu has been waited
    // for until exposed.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(c2).center());
    EXPECT_TRUE(controle.ListeOnglets().empty());
    EXPECT_EQ(banc.groupe->Onglets()->Courant(), banc.onglets[2]);
    ASSERT_TRUE(menu) << "the menu was freed under its own click";
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(platform::MessageLoop::runUntil([&] { return menu.isNull(); }, qztest::DelaiGardeMs))
        << "the menu goes once the click has returned";
}

