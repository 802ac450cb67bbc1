// The plannings list against the loopback data server: creation (the first
// planning's port, the creator assigned as administrator unless he is the
// supervisor, duplicates refused before anything is sent), renaming, the
// port, deletion, the rights of a user who does not administer a planning,
// a planning in service; the server receives each request once.
#include "shell/fenetres/EcrListeProfilsServeur.h"

#include "localisation/Traduction.h"

#include "tests/shell/AdministrationLoopback.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/OLSkinListe.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

namespace {

// Request codes handed to requetes(), whose counts show how many requests of each kind reached the
// server.
constexpr std::uint32_t CreationProfil = 0xD0004, ModificationProfil = 0xD0005, SuppressionProfil = 0xD0006,
                        CreationAffectation = 0xF0004, ModificationAffectation = 0xF0005;

// The administration group bears the name the program looks for.
std::string comptes()
{
    // The numbers matter to the tests: affecte(p, 2, 1) asks whether ABC, user 2, is in the
    // administration group, number 1, on planning p. ABC has the administrator flag, DEF does not,
    // and SPR logs in with an empty password.
    return "group number=1 name=\"" + TexteCle("GroupeUtilisateursAdministration") +
           "\" type=0\n"
           "group number=2 name=Saisie type=1\n"
           "user number=1 code=SPR password= display=Superviseur admin=1\n"
           "user number=2 code=ABC password=SECRET admin=1\n"
           "user number=3 code=DEF password=SECRET admin=0\n";
}

// Fixture that drives the frame with mouse and key events, then compares its cells with the
// server's own tables. demarrer() comes first, with the server's tables and a login, then
// ouvrir(). A test may alter the client's tables between the two.
class ListePlannings : public qztest::AdministrationLoopback {
protected:
    void TearDown() override
    {
        // The frame is freed before the base class tears down, so that no widget outlives the
        // session it works on.
        frame.reset();
        AdministrationLoopback::TearDown();
    }

    void ouvrir()
    {
        frame = std::make_unique<TFrameListeProfilsServeur>();
        frame->resize(800, 300);
        frame->show();
    }

    QWidget* vue() const { return frame->ListeProfils->Liste->viewport(); }

    // Gives the middle of a cell in viewport coordinates. PositionColonne counts from 1 and
    // RectangleCellule from 0, hence the -1. The grid row includes the fixed ones: 0 and 1 are
    // headers, 2 the creation line, 3 the first planning.
    QPoint centre(const std::string& colonne, int ligneGrille) const
    {
        TRynStringList* l = frame->ListeProfils->Liste;
        QRect r;
        l->RectangleCellule(l->PositionColonne(l->NumeroColonne(colonne)) - 1, ligneGrille, r);
        return r.center();
    }

    // Types the text into the next entry field that opens, then Enter.
    void taperDansLaSaisie(const QString& texte)
    {
        // Must be armed before the click that opens the field; it then looks for a visible one
        // every 5 ms. Call it only for an action that does open a field, since the timer otherwise
        // runs on until the frame, its parent, is freed, and would fill the next field.
        auto* minuterie = new QTimer(frame.get());
        minuterie->setInterval(5);
        QObject::connect(minuterie, &QTimer::timeout, minuterie, [this, minuterie, texte] {
            for (QLineEdit* champ : frame->findChildren<QLineEdit*>())
                if (champ->isVisible()) {
                    // Stopped before Enter is sent, because handling that key may run events and a
                    // second tick would type again. The timer is inside its own signal here, hence
                    // deleteLater() and not delete.
                    minuterie->stop();
                    minuterie->deleteLater();
                    // The present text is selected so that insert() replaces it: renaming Alpha to
                    // Beta must give Beta, not AlphaBeta.
                    champ->selectAll();
                    champ->insert(texte);
                    QTest::keyClick(champ, Qt::Key_Return);
                    return;
                }
        });
        minuterie->start();
    }

    // A single click on row 2, the creation line, opens the name's entry.
    void creer(const QString& nom)
    {
        taperDansLaSaisie(nom);
        QTest::mouseClick(vue(), Qt::LeftButton, {}, centre("01", 2));
    }

    void modifier(const std::string& colonne, int ligne, const QString& texte)
    {
        taperDansLaSaisie(texte);
        QTest::mouseDClick(vue(), Qt::LeftButton, {}, centre(colonne, ligne + 3));
    }

    // Compares bytes, so accented names must be given in the server's single-byte form. The result
    // points into the server's list: look it up again after a request that changes the list.
    const TypeProfilServeur* profilServeur(const std::string& nom) const
    {
        for (const auto& p : server->profiles())
            if (p.Nom() == nom)
                return &p;
        return nullptr;
    }

    // The three numbers must match in one assignment. ABC's login assignment, in group 2,
    // therefore does not count as administering the planning.
    bool affecte(std::uint32_t profil, std::uint32_t utilisateur, std::uint32_t groupe) const
    {
        for (const auto& a : server->assignments())
            if (a.Profil == profil && a.Utilisateur == utilisateur && a.Groupe == groupe)
                return true;
        return false;
    }

    // Null until ouvrir(); the helpers above use it without a check.
    std::unique_ptr<TFrameListeProfilsServeur> frame;
};

TEST_F(ListePlannings, FirstPlanningGetsPort49500AndItsCreatorAdministersIt)
{
    // ABC logs in to the server's own planning (number 1), which its table
    // of server profiles does not list.
    ASSERT_NO_FATAL_FAILURE(demarrer(comptes() + "assignment number=1 profile=1 group=2 user=2\n", "ABC", "SECRET"));
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    EXPECT_EQ(3, frame->ListeProfils->Liste->RowCount()) << "two header rows and the creation line";

    // The literal is split before the last letter because "e" is a hexadecimal digit and would be
    // read as part of the \xA9 escape.
    creer(QString::fromUtf8("Lyc\xC3\xA9" "e"));
    // Typed as the two UTF-8 bytes C3 A9, the accented letter is looked up on the server as the
    // single byte E9.
    const TypeProfilServeur* lycee = profilServeur("Lyc\xE9" "e");
    ASSERT_NE(nullptr, lycee) << (messages.Textes.empty() ? "" : messages.Textes.back());
    EXPECT_EQ("49500", lycee->Port());
    EXPECT_TRUE(affecte(lycee->Numero(), 2, 1)) << "ABC administers the planning he created";
    EXPECT_EQ(1, requetes(CreationProfil));
    // The new planning takes number 1, to which ABC was assigned for his
    // login: his assignment changes group.
    EXPECT_EQ(1u, lycee->Numero());
    EXPECT_EQ(1, requetes(ModificationAffectation));
    EXPECT_EQ(0, requetes(CreationAffectation));
    // The server's tables can be read at once, but the list is given time to catch up: three rows
    // become four with the new planning's line.
    ASSERT_TRUE(qztest::attendreQue([&] { return frame->ListeProfils->Liste->RowCount() == 4; }));
    // TexteCellule counts plannings from 0, unlike centre(), which takes grid rows.
    EXPECT_EQ("ABC", frame->TexteCellule("04", 0));

    // The next one takes the free port after it; a name in use is refused
    // before anything is sent.
    creer(QString::fromUtf8("Coll\xC3\xA8ge"));
    const TypeProfilServeur* college = profilServeur("Coll\xE8ge");
    ASSERT_NE(nullptr, college);
    EXPECT_EQ("49501", college->Port());
    EXPECT_TRUE(affecte(college->Numero(), 2, 1));
    // ABC had no assignment on this second planning to move to another group, so one is created
    // this time.
    EXPECT_EQ(1, requetes(CreationAffectation));
    creer(QString::fromUtf8("Lyc\xC3\xA9" "e"));
    // Counts run over the whole test: two creations succeeded and the refused third name added
    // none.
    EXPECT_EQ(2, requetes(CreationProfil));
    ASSERT_FALSE(messages.Textes.empty());
    EXPECT_EQ(TexteCle("ListeProfilsServeurEslEditionProfilsServeurNomDejaUtilise"), messages.Textes.back());
    EXPECT_EQ(2u, server->profiles().size());

    // Lines follow the names; the state picture of a stopped planning.
    EXPECT_EQ("Coll\xE8ge", frame->TexteCellule("01", 0));
    const QImage image = qztest::capturer(*frame, "liste-plannings");
    const QPoint etat = vue()->mapTo(frame.get(), centre("00", 3));
    QRect r;
    frame->ListeProfils->Liste->RectangleCellule(0, 3, r);
    // The probe is 6 pixels right and 8 down from the cell's corner, inside the disc. It is mapped
    // from the viewport to the frame because the image shows the whole frame.
    const QPoint disque = vue()->mapTo(frame.get(), QPoint(r.left() + 6, r.top() + 2 + 6));
    EXPECT_EQ(0xA0A0A0u, qztest::pixel(image, disque.x(), disque.y())) << "grey disc of a stopped planning";
    (void)etat;
}

TEST_F(ListePlannings, TheSupervisorIsNotAssignedToWhatHeCreates)
{
    // One planning on port 49300 is enough to tell the two rules apart: the next port is 49301,
    // not the 49500 given when none is listed.
    ASSERT_NO_FATAL_FAILURE(demarrer(comptes() + "profile number=4 name=Ancien port=49300\n", "SPR", ""));
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    creer("Nouveau");
    const TypeProfilServeur* p = profilServeur("Nouveau");
    ASSERT_NE(nullptr, p);
    EXPECT_EQ("49301", p->Port()) << "the free port after the highest";
    // The starting tables hold no assignment either, so an empty table proves that the creation
    // added none.
    EXPECT_TRUE(server->assignments().empty());
    EXPECT_EQ(0, requetes(CreationAffectation));
}

TEST_F(ListePlannings, RenameAndPortAreCheckedBeforeSending)
{
    // ABC administers both plannings, so a refusal below can only come from the name or the port,
    // not from his rights.
    ASSERT_NO_FATAL_FAILURE(demarrer(comptes() +
                                         "profile number=1 name=Alpha port=49300\n"
                                         "profile number=2 name=Beta port=49301\n"
                                         "assignment number=1 profile=1 group=1 user=2\n"
                                         "assignment number=2 profile=2 group=1 user=2\n",
                                     "ABC", "SECRET"));
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    modifier("01", 0, "Beta");
    EXPECT_EQ(0, requetes(ModificationProfil)) << "another planning's name";
    EXPECT_EQ(TexteCle("ListeProfilsServeurEslEditionProfilsServeurNomDejaUtilise"), messages.Textes.back());
    modifier("01", 0, "Alpha");
    EXPECT_EQ(1, requetes(ModificationProfil)) << "its own name again is sent unchanged";
    modifier("01", 0, "Gamma");
    EXPECT_EQ(2, requetes(ModificationProfil));
    ASSERT_NE(nullptr, profilServeur("Gamma"));

    // Lines are now Beta, Gamma.
    modifier("09", 1, "49301");
    // Gamma still has the port 49300 it had as Alpha, and 49301 is Beta's, so the count stays at
    // 2.
    EXPECT_EQ(2, requetes(ModificationProfil)) << "another planning's port";
    EXPECT_EQ(TexteCle("ListeProfilsServeurEslEditionProfilsServeurPortTCPDejaUtilise"), messages.Textes.back());
    modifier("09", 1, "49600");
    EXPECT_EQ(3, requetes(ModificationProfil));
    // The planning is looked up again, to read the port from the server's record as it stands
    // after the change.
    EXPECT_EQ("49600", profilServeur("Gamma")->Port());
}

TEST_F(ListePlannings, DeletionAsksAndSendsOnce)
{
    ASSERT_NO_FATAL_FAILURE(demarrer(comptes() + "profile number=1 name=Alpha port=49300\n"
                                                            "assignment number=1 profile=1 group=1 user=2\n",
                                     "ABC", "SECRET"));
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    EXPECT_FALSE(frame->BtnSupprimerPlanning->isEnabled());
    // Clicking the planning's row selects it, and the selection is what enables the button.
    QTest::mouseClick(vue(), Qt::LeftButton, {}, centre("02", 3));
    ASSERT_TRUE(frame->BtnSupprimerPlanning->isEnabled());
    frame->BtnSupprimerPlanning->Click();
    EXPECT_EQ(1, requetes(SuppressionProfil));
    EXPECT_TRUE(server->profiles().empty());
    EXPECT_EQ(TexteCle("ListeProfilsServeurConfirmezSuppressionDuServeurSelectionne"), messages.Textes.back());
    // Back to the two headers and the creation line; the selection went with the deleted line, so
    // the button is disabled again.
    ASSERT_TRUE(qztest::attendreQue([&] { return frame->ListeProfils->Liste->RowCount() == 3; }));
    EXPECT_FALSE(frame->BtnSupprimerPlanning->isEnabled());
}

// The planning the data server serves names its base; another names none.
TEST_F(ListePlannings, ThePlanningServedNamesItsBase)
{
    ASSERT_NO_FATAL_FAILURE(demarrer(comptes() + "profile number=1 name=Alpha port=49300\n"
                                                 "profile number=2 name=Beta port=49301\n"
                                                 "assignment number=1 profile=1 group=1 user=2\n",
                                     "ABC", "SECRET"));
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    EXPECT_EQ("Alpha", frame->TexteCellule("01", 0));
    EXPECT_EQ("DEMO.SMP", frame->TexteCellule("02", 0));
    EXPECT_EQ("", frame->TexteCellule("02", 1));
}

// The state's hint of a line, shown by the pointer, lies over the Planning
// cell of the next line: a click there is for that cell (the line gets
// selected), the hint letting the mouse through.
TEST_F(ListePlannings, TheHintOfALineLetsAClickReachTheNextLine)
{
    ASSERT_NO_FATAL_FAILURE(demarrer(comptes() + "profile number=1 name=Alpha port=49300\n"
                                                 "profile number=2 name=Beta port=49301\n"
                                                 "assignment number=1 profile=1 group=1 user=2\n",
                                     "ABC", "SECRET"));
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    TRynStringList* l = frame->ListeProfils->Liste;
    // FixedRows() is the grid row of the first planning, here Alpha; the row after it is Beta's.
    QTest::mouseMove(vue(), centre("00", l->FixedRows()));
    QWidget* bulle = nullptr;
    // Qt shows the hint after a delay, in a top-level window of a private class, so it is waited
    // for and recognised by its class name.
    ASSERT_TRUE(qztest::attendreQue([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("QTipLabel"))
                bulle = w;
        return bulle != nullptr;
    }));
    QRect planning;
    l->RectangleCellule(l->PositionColonne(l->NumeroColonne("01")) - 1, l->FixedRows() + 1, planning);
    // The cell is moved to screen coordinates, those of the hint's geometry, before the two are
    // compared.
    planning.moveTopLeft(vue()->mapToGlobal(planning.topLeft()));
    // Without this overlap the flag checked below would prove nothing about a click on the next
    // line.
    ASSERT_TRUE(bulle->geometry().intersects(planning)) << "the hint covers the next line's Planning cell";
    ASSERT_TRUE(bulle->windowHandle());
    // The window flag is checked, not a simulated click: QTest sends its events straight to the
    // widget it is given and would go past the hint.
    EXPECT_TRUE(bulle->windowHandle()->flags() & Qt::WindowTransparentForInput);
    // The hint belongs to the application, not to the frame, so it is taken down before the next
    // test.
    QToolTip::hideText();
}

// DEF's group 2 assignment lets him log in to planning 1 without administering it, and he lacks
// the administrator flag too. Each lack has its own message: the first for changing the planning,
// the second for creating one.
TEST_F(ListePlannings, AUserWhoDoesNotAdministerAPlanningChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(demarrer(comptes() + "profile number=1 name=Alpha port=49300\n"
                                                            "assignment number=1 profile=1 group=2 user=3\n",
                                     "DEF", "SECRET"));
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    for (const char* colonne : {"00", "01", "02", "03", "04", "09"})
        EXPECT_TRUE(frame->CelluleGrisee(colonne, 0)) << colonne;
    const std::string refus =
        TexteCle("ListeProfilsServeurLUtilisateur") + " DEF " + TexteCle("ListeProfilsServeurNEstPasAdministrateurDuServeur");
    QTest::mouseDClick(vue(), Qt::LeftButton, {}, centre("01", 3));
    ASSERT_FALSE(messages.Textes.empty());
    EXPECT_EQ(refus, messages.Textes.back());
    QTest::mouseClick(vue(), Qt::LeftButton, {}, centre("01", 2));
    EXPECT_EQ(TexteCle("ListeProfilsServeurLUtilisateur") + " DEF " +
                  TexteCle("ListeProfilsServeurNetUserUtilisateurNEstPasAdministrateur"),
              messages.Textes.back())
        << "creating needs the administrator flag";
    // Both refusals came before any administration request was sent.
    EXPECT_TRUE(server->administrationLog().empty());
}

TEST_F(ListePlannings, APlanningInServiceKeepsItsNameAndPort)
{
    ASSERT_NO_FATAL_FAILURE(demarrer(comptes() + "profile number=1 name=Alpha port=49300\n"
                                                            "assignment number=1 profile=1 group=1 user=2\n",
                                     "ABC", "SECRET"));
    // The search makes planning 1 the table's current record, which the next line changes through
    // Courant(); it must succeed first.
    ASSERT_TRUE(BaseUtilisateurs().TrouverProfilServeurParNumero(1));
    BaseUtilisateurs().ProfilsServeurs.Courant()->Octets[373] = 1; // in service, as the server says
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    EXPECT_TRUE(frame->CelluleGrisee("01", 0));
    EXPECT_FALSE(frame->CelluleGrisee("04", 0));
    QTest::mouseDClick(vue(), Qt::LeftButton, {}, centre("01", 3));
    // The frame may keep hidden entry fields among its children, so their visibility is checked
    // and not their number.
    for (QLineEdit* champ : frame->findChildren<QLineEdit*>())
        EXPECT_FALSE(champ->isVisible()) << "no entry opens";
    QTest::mouseDClick(vue(), Qt::LeftButton, {}, centre("09", 3));
    ASSERT_FALSE(messages.Textes.empty());
    EXPECT_EQ(TexteCle("ListeProfilsServeurPlanningEnService"), messages.Textes.back());
    EXPECT_TRUE(server->administrationLog().empty());
}

TEST(ListePlanningsTextes, HostAndFileNames)
{
    TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
    EXPECT_EQ("", TexteHoteProfil(p)) << "no address";
    const std::string poste = "poste-3";
    // The host name is stored with its length first: 7 in byte 324, then "poste-3" in bytes 325 to
    // 331.
    p.Octets[324] = static_cast<std::uint8_t>(poste.size());
    std::copy(poste.begin(), poste.end(), p.Octets.begin() + 325);
    const std::uint8_t adresse[4] = {192, 168, 1, 20};
    // The four address bytes start at 360 in the order they are displayed, 192 first.
    std::copy(adresse, adresse + 4, p.Octets.begin() + 360);
    EXPECT_EQ("poste-3 (192.168.1.20)", TexteHoteProfil(p));
    // Both kinds of separator are accepted, and a name without a folder comes back whole.
    EXPECT_EQ("base.qzb", NomFichierChemin("C:\\Bases\\base.qzb"));
    EXPECT_EQ("base.qzb", NomFichierChemin("/srv/bases/base.qzb"));
    EXPECT_EQ("base.qzb", NomFichierChemin("base.qzb"));
}

} // namespace
