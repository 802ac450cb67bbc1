#include "tests/support/ApplicationWidgets.h"
#include "tests/ui/Repondeur.h"
#include "ui/base/Horloge.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLMessagesAvecDelai.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

TEST(OLMessagesAvecDelai, BoutonsDesDrapeaux)
{
    struct Cas {
        TypeBoutonsMessage message;
        TOLBDBoutons dialogue;
    };
    const Cas cas[] = {
        {MDBYes | MDBNo, BD(OLBYes) | BD(OLBNo)},
        {MDBOk, BD(OLBFermer)},
        {MDBOk | MDBCancel, BD(OLBOK) | BD(OLBCancel)},
        {MDBOk | MDBCancel | MDBYes, BD(OLBFermer) | BD(OLBCancel) | BD(OLBYes)},
        {MDBRetry | 0x20, BD(OLBRetry)},
        {MDBYesToAll | MDBNoToAll, BD(OLBYesToAll) | BD(OLBNoToAll)},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(BoutonsDialogueDeMessage(c.message), c.dialogue) << int(c.message);
}

// Without interaction: 1 for genres 3 and 4, else 6, whatever the buttons.
TEST(OLMessagesAvecDelai, ReponsesSansInteraction)
{
    const int attendus[] = {6, 6, 6, 1, 1, 6};
    for (int g = 0; g <= 5; ++g)
        EXPECT_EQ(AfficherMessageSkinee(false, "t", "", static_cast<TypeGenreMessage>(g), MDBOk, nullptr, true),
                  attendus[g]);
}

// The genre decides the dialog: information, confirmation, assistant or a
// general dialog captioned with the title; results per button.
TEST(OLMessagesAvecDelai, DialogueParGenreEtResultat)
{
    qztest::applicationWidgets();
    struct Cas {
        TypeGenreMessage genre;
        TypeBoutonsMessage boutons;
        TOLBDBouton clic;
        int attendu;
        const char* classe;
    };
    const Cas cas[] = {
        {GMStandard, MDBOk, OLBFermer, 1, "TOLInformationNCheckBox"},
        {GMInformation, MDBOk, OLBFermer, 1, "TOLInformationNCheckBox"},
        {GMConfirmation, MDBYes | MDBNo, OLBYes, 6, "TOLConfirmationNCheckBox"},
        {GMConfirmation, MDBOk | MDBCancel, OLBOK, 1, "TOLConfirmationNCheckBox"},
        {GMConfirmation, MDBOk | MDBCancel, OLBCancel, 2, "TOLConfirmationNCheckBox"},
        {GMAide, MDBOk, OLBFermer, 1, "TOLMrFicheNCheckBox"},
        {GMAlerte, MDBRetry | MDBCancel, OLBRetry, 4, "TOLSkinBoiteDeDialogueNCheckBox"},
        {GMConseil, MDBYesToAll | MDBNoToAll, OLBNoToAll, 9, "TOLSkinBoiteDeDialogueNCheckBox"},
    };
    for (const Cas& c : cas) {
        std::string classe, caption, titre, message;
        qztest::Repondeur r([&](QWidget* w) {
            classe = w->metaObject()->className();
            auto* d = static_cast<TOLCustomBoiteDeDialogue*>(w);
            caption = d->Caption();
            auto* cadre = qobject_cast<TFrameNCheckBox*>(d->Contenu());
            titre = cadre ? cadre->TitreMessage() : "";
            message = cadre ? cadre->Message() : "";
            QTest::mouseClick(d->Bouton(c.clic), Qt::LeftButton);
        });
        EXPECT_EQ(AfficherMessageSkinee(true, "Texte", "Titre", c.genre, c.boutons, nullptr, true), c.attendu)
            << int(c.genre);
        EXPECT_EQ(classe, c.classe);
        EXPECT_EQ(message, "Texte");
        const bool titreDansLeMessage = c.genre <= GMInformation && c.genre != GMConseil;
        EXPECT_EQ(titre, titreDansLeMessage ? "Titre" : "");
        if (c.genre == GMAlerte || c.genre == GMConseil || c.genre == GMAide) {
            EXPECT_EQ(caption, "Titre");
        }
    }
}

// An information asked while an information is open waits (its call gives
// 0) and is shown when that one closes; a confirmation goes on top at once.
TEST(OLMessagesAvecDelai, MessagesDemandesPendantUneInformation)
{
    qztest::applicationWidgets();
    std::vector<std::string> vus;
    int differee = -1;
    int dessus = -1;
    qztest::Repondeur r([&](QWidget* w) {
        auto* d = static_cast<TOLCustomBoiteDeDialogue*>(w);
        vus.push_back(static_cast<TFrameNCheckBox*>(d->Contenu())->Message());
        if (vus.size() == 1) {
            differee = AfficherMessageSkinee(true, "attend", "", GMInformation, MDBOk, nullptr, true);
            dessus = AfficherMessageSkinee(true, "dessus", "", GMConfirmation, MDBYes | MDBNo, nullptr, true);
        }
        QTest::mouseClick(d->Bouton(Contient(d->Boutons(), OLBNo) ? OLBNo : OLBFermer), Qt::LeftButton);
    });
    EXPECT_EQ(AfficherMessageSkinee(true, "premier", "", GMStandard, MDBOk, nullptr, true), 1);
    EXPECT_EQ(differee, 0);
    EXPECT_EQ(dessus, 7);
    EXPECT_EQ(vus, (std::vector<std::string>{"premier", "dessus", "attend"}));
    EXPECT_EQ(TOLCustomMessage::NombreMessagesDifferes(), 0);
}

// A message the program shows by itself (JamaisDiffere) never waits: asked
// while an information is open it shows at once over it, and a second one
// over the first; closing the one on top leaves those under it open. An
// information asked while one shows waits, and shows once it has closed.
TEST(OLMessagesAvecDelai, UnMessageDuProgrammeSAfficheSurLesMessagesOuverts)
{
    qztest::applicationWidgets();
    std::vector<std::string> vus;
    int differee = -1;
    {
        // The messages on screen when each one showed.
        std::vector<int> ouverts;
        int premierDuProgramme = -1, secondDuProgramme = -1;
        bool dessousOuvert = false;
        QPointer<QWidget> premier;
        qztest::Repondeur r([&](QWidget* w) {
            auto* d = static_cast<TOLCustomBoiteDeDialogue*>(w);
            const std::string m = static_cast<TFrameNCheckBox*>(d->Contenu())->Message();
            vus.push_back(m);
            ouverts.push_back(TOLCustomMessage::NombreMessagesOuverts);
            if (m == "premier") {
                premier = w;
                premierDuProgramme = AfficherMessageSkinee(true, "du programme", "Message du serveur", GMStandard,
                                                           MDBOk, nullptr, true, true);
            } else if (m == "du programme") {
                secondDuProgramme = AfficherMessageSkinee(true, "second du programme", "", GMInformation, MDBOk,
                                                          nullptr, true, true);
                dessousOuvert = premier && premier->isVisible();
            } else if (m == "second du programme") {
                differee = AfficherMessageSkinee(true, "attend", "", GMInformation, MDBOk, nullptr, true);
            }
            QTest::mouseClick(d->Bouton(OLBFermer), Qt::LeftButton);
        });
        EXPECT_EQ(AfficherMessageSkinee(true, "premier", "", GMStandard, MDBOk, nullptr, true), 1);
        EXPECT_EQ(premierDuProgramme, 1);
        EXPECT_EQ(secondDuProgramme, 1);
        EXPECT_TRUE(dessousOuvert) << "closing the message on top closed the one under it";
        EXPECT_EQ(differee, 0);
        EXPECT_EQ(vus, (std::vector<std::string>{"premier", "du programme", "second du programme", "attend"}));
        EXPECT_EQ(ouverts, (std::vector<int>{1, 2, 3, 1}));
        EXPECT_EQ(TOLCustomMessage::NombreMessagesDifferes(), 0);
    }

    // Alone, a message of the program's closing shows the one that waited
    // behind it.
    vus.clear();
    qztest::Repondeur r([&](QWidget* w) {
        auto* d = static_cast<TOLCustomBoiteDeDialogue*>(w);
        const std::string m = static_cast<TFrameNCheckBox*>(d->Contenu())->Message();
        vus.push_back(m);
        if (m == "du programme")
            differee = AfficherMessageSkinee(true, "attend", "", GMInformation, MDBOk, nullptr, true);
        QTest::mouseClick(d->Bouton(OLBFermer), Qt::LeftButton);
    });
    EXPECT_EQ(AfficherMessageSkinee(true, "du programme", "", GMStandard, MDBOk, nullptr, true, true), 1);
    EXPECT_EQ(differee, 0);
    EXPECT_EQ(vus, (std::vector<std::string>{"du programme", "attend"}));
    EXPECT_EQ(TOLCustomMessage::NombreMessagesDifferes(), 0);
}

// A self-closing information closes ten seconds after it shows, on the
// user interface's clock: at once after the call, or later than asked for
// (behind another window), when it still stays its whole delay.
TEST(OLMessagesAvecDelai, FermetureApresDixSecondes)
{
    qztest::applicationWidgets();
    for (const int retard : {0, 8000}) {
        SCOPED_TRACE("shown " + std::to_string(retard) + " ms after the call");
        HorlogeUI::Fausse horloge;
        TOLInformationNCheckBoxAvecDelai d(nullptr);
        d.AvecDelai()->SetDelai(10000);
        EXPECT_EQ(d.AvecDelai()->Delai(), 10000);
        auto* delai = static_cast<TOLCustomDelai*>(d.AvecDelai());
        horloge.Avancer(retard);
        bool ouvertAvant = false;
        qztest::Repondeur r([&](QWidget*) {
            horloge.Avancer(9999);
            delai->Tick();
            ouvertAvant = d.isVisible();
            horloge.Avancer(1);
            delai->Tick();
        });
        d.Afficher(true);
        EXPECT_TRUE(ouvertAvant) << "closed before its whole delay";
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), 1);
        EXPECT_EQ(d.BoutonClique(), OLBAucun);
        d.AvecDelai()->SetDelai(0);
        EXPECT_EQ(d.AvecDelai()->Delai(), 0);
    }
}

// A tick that comes before the deadline (a coarse timer fires up to 5 %
// early) brings the next one to the deadline, not a whole delay later: the
// message closes about ten seconds after the call, not twenty.
TEST(OLMessagesAvecDelai, TickEnAvanceRapprocheLeSuivant)
{
    qztest::applicationWidgets();
    HorlogeUI::Fausse horloge;
    TOLInformationNCheckBoxAvecDelai d(nullptr);
    d.AvecDelai()->SetDelai(10000);
    auto* delai = static_cast<TOLCustomDelai*>(d.AvecDelai());
    QTimer* minuterie = nullptr;
    for (QTimer* t : d.findChildren<QTimer*>())
        if (t->isActive() && t->interval() == 10000)
            minuterie = t;
    ASSERT_TRUE(minuterie);
    int resteApresTickPrecoce = -1;
    bool ouvertApres = false;
    qztest::Repondeur r([&](QWidget*) {
        horloge.Avancer(9600);
        delai->Tick();
        resteApresTickPrecoce = minuterie->remainingTime();
        ouvertApres = d.isVisible();
        horloge.Avancer(400);
        delai->Tick();
    });
    d.Afficher(true);
    EXPECT_TRUE(ouvertApres);
    // The 400 ms that remain, give or take a coarse timer's 5 %; far from
    // the 10 s of a whole delay.
    EXPECT_GE(resteApresTickPrecoce, 0);
    EXPECT_LE(resteApresTickPrecoce, 1000);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), 1);
    // The delay stays the one set, and so does the pace of the ticks after
    // the deadline.
    EXPECT_EQ(d.AvecDelai()->Delai(), 10000);
    EXPECT_EQ(minuterie->interval(), 10000);
}

// The routine's countdown starts at the call (the message shown at once).
TEST(OLMessagesAvecDelai, RoutineAvecDelai)
{
    qztest::applicationWidgets();
    HorlogeUI::Fausse horloge;
    std::string classe;
    qztest::Repondeur r([&](QWidget* w) {
        classe = w->metaObject()->className();
        horloge.Avancer(5000);
        static_cast<TOLCustomDelai*>(static_cast<TOLInformationNCheckBoxAvecDelai*>(w)->AvecDelai())->Tick();
    });
    AfficherMessageAvecDelaiSkinee("se ferme", "", 5000, GMInformation, MDBOk, true);
    EXPECT_EQ(classe, "TOLInformationNCheckBoxAvecDelai");
    EXPECT_EQ(r.Nombre(), 1);
}

// A control is shown as the dialog's content, at its size, and goes back
// to its parent afterwards.
TEST(OLMessagesAvecDelai, ControleDansLeDialogue)
{
    qztest::applicationWidgets();
    QWidget parent;
    auto* controle = new QWidget(&parent);
    controle->resize(240, 90);
    QSize contenu;
    bool dedans = false;
    qztest::Repondeur r([&](QWidget* w) {
        auto* d = static_cast<TOLCustomBoiteDeDialogue*>(w);
        contenu = QSize(d->ClientLargeur(), d->ClientHauteur());
        dedans = d->isAncestorOf(controle);
        QTest::mouseClick(d->Bouton(OLBYes), Qt::LeftButton);
    });
    EXPECT_EQ(AfficherMessageSkinee(true, "", "", GMConfirmation, MDBYes | MDBNo, controle, true), 6);
    EXPECT_EQ(contenu, QSize(240, 90));
    EXPECT_TRUE(dedans);
    EXPECT_EQ(controle->parentWidget(), &parent);
}

// An alert that opens by itself over an open message (a refused login while
// "Fichiers d'exemple" is open) comes on top and takes the keyboard, and
// keeps it when the window under it is made active again (the form taking
// the next login): the key typed then reaches the alert, which closes as its
// "&Fermer" does, and never the form (its Escape is its Annuler).
TEST(OLMessagesAvecDelai, AlerteAuDessusGardeLeClavier)
{
    qztest::applicationWidgets();
    struct Formulaire : QWidget {
        int touches = 0;
        int activations = 0;
        void keyPressEvent(QKeyEvent*) override { ++touches; }
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::WindowActivate)
                ++activations;
            return QWidget::event(e);
        }
    };
    for (const Qt::Key touche : {Qt::Key_Escape, Qt::Key_Return}) {
        Formulaire formulaire;
        formulaire.setFocusPolicy(Qt::StrongFocus);
        formulaire.resize(200, 100);
        formulaire.show();
        formulaire.activateWindow();
        ASSERT_TRUE(qztest::attendreQue([&] { return formulaire.isActiveWindow(); }));
        bool active = false, dessus = false, reprise = false, fermee = false, fermeeParLaTouche = false;
        bool messageOuvertApres = false;
        QPointer<QWidget> message;
        qztest::Repondeur r([&](QWidget* w) {
            auto* d = static_cast<TOLCustomBoiteDeDialogue*>(w);
            if (!message) {
                // The message opened first; the alert comes while it is open.
                message = w;
                AfficherMessageAvecDelaiSkinee("refus", "Acc\xE8s", 60000, GMAlerte, MDBOk, true);
                messageOuvertApres = d->isVisible();
                QTest::mouseClick(d->Bouton(OLBFermer), Qt::LeftButton);
                return;
            }
            // Its end recorded by its own signal: it deletes itself.
            QObject::connect(w, &QObject::destroyed, [&] { fermee = true; });
            active = qztest::attendreQue([&] { return w->isActiveWindow(); });
            dessus = w->windowHandle() && (w->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
            const int avant = formulaire.activations;
            formulaire.activateWindow();
            reprise = qztest::attendreQue([&] { return formulaire.activations > avant; }) &&
                      qztest::attendreQue([&] { return w->isActiveWindow(); });
            QTest::keyClick(QGuiApplication::focusWindow(), touche);
            fermeeParLaTouche = qztest::attendreQue([&] { return !w->isVisible(); });
            if (!fermeeParLaTouche)
                static_cast<QDialog*>(w)->done(0);
        });
        AfficherMessageSkinee(true, "Fichiers d'exemple", "", GMInformation, MDBOk, nullptr, true);
        EXPECT_TRUE(active) << touche;
        EXPECT_TRUE(dessus) << touche;
        EXPECT_TRUE(reprise) << touche;
        EXPECT_TRUE(fermeeParLaTouche) << touche;
        EXPECT_TRUE(fermee) << touche;
        EXPECT_TRUE(messageOuvertApres) << touche;
        EXPECT_EQ(formulaire.touches, 0) << touche;
        EXPECT_EQ(r.Nombre(), 2) << touche;
    }
}
