/*
 * Drives the password dialog through scripted attempts and checks the returned user number, the
 * messages shown and the remembered code. A Personne filters the dialog's events and, at each
 * showing, queues one attempt that fills the fields and clicks a button, so that the waiting call
 * under test can go on. The fixture fills the shared user base before each test and empties it
 * afterwards. The last test compares button positions and focus order with those of the licence
 * screen.
 */
#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/NetUserSkinee.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/style/OLbsSkinData.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include "ui/controles/OLbsSkinCtrls.h"
#include <QTimer>

#include <deque>

namespace {

// What the person does each time the dialog shows: a code and a password
// then OK, or Cancel (empty optional).
struct Essai {
    std::string code, motDePasse;
    bool annuler = false;
};

// Plays the attempts, one per showing of the dialog.
struct Personne : QObject {
    // Held by reference, so the dialog must outlive this object. The tests declare the dialog
    // first, which destroys the Personne before it.
    TPasswordDlgSkinee& dialogue;
    std::deque<Essai> essais;
    int affichages = 0;
    Personne(TPasswordDlgSkinee& d, std::deque<Essai> e) : dialogue(d), essais(std::move(e))
    {
        dialogue.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            ++affichages;
            // The zero delay runs the attempt from the dialog's event loop, after the Show event
            // has been fully handled. Passing this as context drops the pending call if the
            // Personne is destroyed first.
            QTimer::singleShot(0, this, [this] {
                // A script that has run out cancels, so an unexpected extra showing ends the test
                // instead of leaving it waiting.
                if (essais.empty()) {
                    dialogue.CancelBtn->Click();
                    return;
                }
                const Essai essai = essais.front();
                essais.pop_front();
                if (essai.annuler) {
                    dialogue.CancelBtn->Click();
                    return;
                }
                // A locked code field keeps its text, and the attempt's own code is then ignored.
                if (dialogue.EditLogin->isEnabled())
                    dialogue.EditLogin->setText(QString::fromStdString(essai.code));
                dialogue.EditMotDePasse->setText(QString::fromStdString(essai.motDePasse));
                dialogue.OKBtn->Click();
            });
        }
        return false;
    }
};

// Returns void because ASSERT_TRUE needs it. A refused insertion ends this helper and marks the
// test failed, but SetUp goes on.
void ajouterUtilisateur(std::uint32_t numero, const std::string& code, const std::string& motDePasse, bool admin)
{
    TypeUtilisateur u;
    u.Numero = numero;
    u.Code = code;
    u.MotDePasse.AffecterEnClair(MotDePasseStocke(motDePasse));
    u.AutoriseAdministrer = admin;
    ASSERT_TRUE(BaseUtilisateurs().InsererUtilisateur(u));
}

struct DialogueMotDePasse : ::testing::Test {
    qztest::MessagesRetenus messages;
    void SetUp() override
    {
        qztest::applicationWidgets();
        ajouterUtilisateur(1, "SPR", "", false);
        ajouterUtilisateur(2, "ABC", "SECRET", false);
        ajouterUtilisateur(3, "ADM", "X", true);
        // The default code is shared by every dialog and changes after a successful login, so each
        // test starts by putting it back.
        TPasswordDlgSkinee::CodeParDefaut() = "SPR";
    }
    void TearDown() override { BaseUtilisateurs().Vider(); }
};

} // namespace

TEST_F(DialogueMotDePasse, TroisEssaisLeCodeVideNeComptePas)
{
    TPasswordDlgSkinee dialogue;
    // Five showings give three messages: the two attempts with an empty code just bring the dialog
    // back, while the wrong password, the unknown code and the lowercase wrong password each
    // count. The third counted failure returns 0.
    Personne personne(dialogue, {{"", "x"}, {"ABC", "FAUX"}, {"", ""}, {"XYZ", "?"}, {"abc", "faux"}});
    EXPECT_EQ(dialogue.SaisirLogin("Titre", "", "", false, true, true), 0);
    EXPECT_EQ(personne.affichages, 5);
    EXPECT_EQ(messages.Textes, std::vector<std::string>(3, TexteCle("NetUserLoginIncorrect")));
    EXPECT_EQ(TPasswordDlgSkinee::CodeParDefaut(), "SPR") << "nobody was identified";
}

TEST_F(DialogueMotDePasse, UnBonEssaiDonneLUtilisateur)
{
    TSessionClient session;
    DefinirSessionCourante(&session);
    {
        TPasswordDlgSkinee dialogue;
        // The second attempt succeeds in lowercase against the stored ABC and SECRET, so letter
        // case matters in neither field. The single message comes from the first attempt.
        Personne personne(dialogue, {{"ABC", "FAUX"}, {"abc", "secret"}});
        EXPECT_EQ(dialogue.SaisirLogin("", "", "", false, true, true), 2);
        EXPECT_EQ(messages.Textes.size(), 1u);
        EXPECT_EQ(TPasswordDlgSkinee::CodeParDefaut(), "ABC") << "remembered";
        EXPECT_EQ(session.CodeUtilisateurCourant, "ABC");
    }
    {   // A cancel ends at once; a locked code keeps its default.
        TPasswordDlgSkinee dialogue;
        Personne personne(dialogue, {{"", "", true}});
        EXPECT_EQ(dialogue.SaisirLogin("", "ADM", "", true, false, true), 0);
        EXPECT_EQ(dialogue.EditLogin->text(), "ADM");
        EXPECT_FALSE(dialogue.EditLogin->isEnabled());
    }
    // The session is a local variable, so the global pointer must be cleared before it goes out of
    // scope.
    DefinirSessionCourante(nullptr);
}

TEST_F(DialogueMotDePasse, ConfirmerUtilisateurSelonLeGenre)
{
    // A null message means that none may be shown. No assignment exists during this loop, so ABC
    // is refused for kind 1 because it has no rights at all.
    struct Cas {
        std::uint8_t genre;
        Essai essai;
        bool accepte;
        const char* message;
    } cas[] = {
        {2, {"SPR", ""}, true, nullptr},   // the supervisor, without the administrator flag
        {2, {"ADM", "X"}, true, nullptr},
        {2, {"ABC", "SECRET"}, false, "NetUserUtilisateurNEstPasAdministrateur"},
        {0, {"SPR", ""}, true, nullptr},
        {1, {"ABC", "SECRET"}, false, "NetUserUtilisateurSansDoitsPourceServeur"},
    };
    for (const Cas& c : cas) {
        messages.Textes.clear();
        TPasswordDlgSkinee dialogue;
        Personne personne(dialogue, {c.essai});
        EXPECT_EQ(dialogue.ConfirmerUtilisateur(5, c.genre, false), c.accepte) << c.essai.code << int(c.genre);
        EXPECT_EQ(messages.Textes, c.message ? std::vector<std::string>{TexteCle(c.message)} : std::vector<std::string>{})
            << c.essai.code;
    }
    {   // Kind 1: assigned to the planning with a consultation group.
        TypeGroupeUtilisateurs g;
        g.Numero = 9;
        g.Nom = "Consultation";
        g.Type = TG_Consultation;
        ASSERT_TRUE(BaseUtilisateurs().InsererGroupe(g));
        TypeProfilServeur p;
        p.DefinirNumero(5);
        p.DefinirNom("P");
        ASSERT_TRUE(BaseUtilisateurs().InsererProfilServeur(p));
        // Links user 2 to group 9 on profile 5, the number passed to ConfirmerUtilisateur below.
        // ABC is still refused, but with another message than when it had no assignment.
        TypeAffectation a;
        a.Numero = 1;
        a.Profil = 5;
        a.Groupe = 9;
        a.Utilisateur = 2;
        ASSERT_TRUE(BaseUtilisateurs().InsererAffectation(a));
        messages.Textes.clear();
        TPasswordDlgSkinee dialogue;
        Personne personne(dialogue, {{"ABC", "SECRET"}});
        EXPECT_FALSE(dialogue.ConfirmerUtilisateur(5, 1, false));
        EXPECT_EQ(messages.Textes, std::vector<std::string>{TexteCle("NetUserUtilisateurNonAutorise")});
    }
}

// The unlock dialog orders its buttons as the identification form does:
// Annuler on the left, Valider on the right. Its Tab order follows them:
// from the password to Annuler, then Valider (the identification form's
// keyboard reaches Valider first).
TEST_F(DialogueMotDePasse, LesBoutonsDansLOrdreDuFormulaireDIdentification)
{
    TSessionClient session;
    TEcranLicence licence(session, nullptr);
    TPasswordDlgSkinee dialogue;
    TOLbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursAzur());
    dialogue.SetOLSkinData(&skin);
    dialogue.show();
    EXPECT_LT(licence.BtnAnnuler->x(), licence.BtnValider->x());
    EXPECT_LT(dialogue.CancelBtn->x(), dialogue.OKBtn->x());
    EXPECT_EQ(dialogue.OKBtn->y(), dialogue.CancelBtn->y());
    // nextInFocusChain also returns widgets that Tab skips, so these checks require direct
    // neighbours: any widget inserted between them in the chain makes them fail.
    EXPECT_EQ(licence.EditMotDePasse->nextInFocusChain(), licence.BtnValider);
    EXPECT_EQ(dialogue.EditMotDePasse->nextInFocusChain(), dialogue.CancelBtn);
    EXPECT_EQ(dialogue.CancelBtn->nextInFocusChain(), dialogue.OKBtn);
    qztest::capturer(dialogue, "mot-de-passe");
    dialogue.hide();
}
