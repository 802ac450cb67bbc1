/*
 * Checks message forms from their arithmetic up to the queue that shows them. The first two tests
 * need no widget: they call the functions that turn label heights and button bits into a layout.
 * The next ones build a form and read its caption, sizes and labels without showing it. The rest
 * go through AfficherMessageParDefaut, where a Repondeur must be in place before the call, since
 * it answers the form while the call is still waiting. Queue, title and hook are shared by the
 * whole program, so a test that changes one puts it back.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/ui/Repondeur.h"
#include "ui/base/Horloge.h"
#include "ui/dialogues/VclDialogue.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Button texts carry a blank on each side, so they are trimmed to compare with the bare label. The
// cast is unchecked: w must be a push button.
QString libelle(QWidget* w) { return static_cast<QPushButton*>(w)->text().trimmed(); }

// The label text of the form shown.
std::string texteDe(QWidget* w)
{
    // Another kind of widget gives null here and so an empty text, not a crash.
    auto* f = qobject_cast<TRynMessageForm*>(w);
    return f && f->LabelTexte() ? f->LabelTexte()->text().toStdString() : std::string();
}

QPushButton* boutonNomme(QWidget* w, const QString& texte)
{
    // Precondition: w is a TRynMessageForm. The match is on the trimmed text and includes the
    // accelerator mark, as in "&Oui".
    for (QPushButton* b : qobject_cast<TRynMessageForm*>(w)->BoutonsAffiches())
        if (libelle(b) == texte)
            return b;
    return nullptr;
}

} // namespace

TEST(VclDialogue, HauteursSelonLesLabels)
{
    struct Cas {
        int labels;        // height of the labels at 408 pixels
        int labelsEtroits; // at 393 pixels
        bool scroll;
        int H, client, panneau;
    };
    // H is the label height plus 23, and the client height is H plus 37 but at least 155: 94 gives
    // 117 and 154, raised to 155, while 200 gives 223 and 260. At 396 the client would need 456,
    // so the bar appears, the labels are measured again at the narrower width (420, hence H 443)
    // and the client stays at 455. The panel is the client less 37 throughout.
    const Cas cas[] = {
        {30, 30, false, 53, 155, 118},    {94, 94, false, 117, 155, 118}, {95, 95, false, 118, 155, 118},
        {200, 200, false, 223, 260, 223}, {394, 394, false, 417, 454, 417},
        {396, 420, true, 443, 455, 418},  {900, 950, true, 973, 455, 418},
    };
    for (const Cas& c : cas) {
        // The callback stands in for text measurement: it is asked for the height at 408 pixels
        // and, when a bar takes 15 of them, at 393.
        const TDispositionMessage d =
            DispositionMessage([&](int largeur) { return largeur == 408 ? c.labels : c.labelsEtroits; });
        EXPECT_EQ(d.ScrollBar, c.scroll) << c.labels;
        EXPECT_EQ(d.LargeurLabels, c.scroll ? 393 : 408);
        EXPECT_EQ(d.H, c.H) << c.labels;
        EXPECT_EQ(d.HauteurClient, c.client) << c.labels;
        EXPECT_EQ(d.HauteurPanneau, c.panneau) << c.labels;
    }
}

TEST(VclDialogue, BoutonsParValeur)
{
    struct Cas {
        TypeBoutonsMessage boutons;
        std::vector<std::string> lus; // left to right
        int defaut, annulation;
    };
    // The label of bit 0x08 depends on its company: alone it reads Fermer, beside 0x04 it reads
    // Valider and stands right of Annuler. Without 0x04 the cancel role falls to &Non, or to the
    // single button. 0x01 alone and 0x18 yield no button at all.
    const Cas cas[] = {
        {0x07, {"&Oui", "&Non", "Annuler"}, mrYes, mrCancel},
        {0x03, {"&Oui", "&Non"}, mrYes, mrNo},
        {0x0C, {"Annuler", "Valider"}, mrOk, mrCancel},
        {0x08, {"Fermer"}, mrOk, mrOk},
        {0x05, {"&Oui", "Annuler"}, mrYes, mrCancel},
        {0xC3, {"&Oui", "Oui pour tous", "&Non", "Non pour tous"}, mrYes, mrNo},
        {0x01, {}, 0, 0},
        {0x18, {}, 0, 0},
    };
    for (const Cas& c : cas) {
        const auto b = BoutonsMessageParDefaut(c.boutons);
        ASSERT_EQ(b.size(), c.lus.size()) << int(c.boutons);
        for (std::size_t i = 0; i < b.size(); ++i) {
            EXPECT_EQ(b[i].Libelle, " " + c.lus[i] + " ");
            EXPECT_EQ(b[i].Defaut, b[i].Resultat == c.defaut);
            EXPECT_EQ(b[i].Annulation, b[i].Resultat == c.annulation);
            if (i > 0) {
                EXPECT_EQ(b[i - 1].Gauche + b[i - 1].Largeur + 4, b[i].Gauche);
            }
        }
        if (!b.empty()) {
            // The row is aligned to the right: the last button ends at 496, 4 pixels short of the
            // 500 of the form's width.
            EXPECT_EQ(b.back().Gauche + b.back().Largeur, 496);
        }
    }
    struct Boite {
        TypeBoutonsMessage boutons;
        int type;
    };
    // 0x01, which yields no button above, shares type 0 with 0x08. 0x14 and 0x1C both give 5, so
    // adding 0x08 changes nothing there.
    const Boite boites[] = {{0x07, 3}, {0x03, 4}, {0x14, 5}, {0x0C, 1}, {0x08, 0}, {0x01, 0}, {0x1C, 5}};
    for (const Boite& b : boites)
        EXPECT_EQ(TypeBoiteMessage(b.boutons), b.type) << int(b.boutons);
}

TEST(VclDialogue, CaptionEtCouleurParGenre)
{
    qztest::applicationWidgets();
    // The title is a global read when a caption is made. It is restored on the last line, which is
    // reached even after a mismatch because the checks between are EXPECT, not ASSERT.
    const std::string avant = TitreApplicationMessages;
    TitreApplicationMessages = "QUARZEL";
    // GMStandard has no word of its own: the buttons decide, Information for a lone Ok and
    // Confirmation for yes and no.
    TRynMessageForm info("t", "", GMStandard, MDBOk, nullptr, 0);
    EXPECT_EQ(info.windowTitle(), QStringLiteral("QUARZEL - Information"));
    TRynMessageForm question("t", "", GMStandard, MDBYes | MDBNo, nullptr, 0);
    EXPECT_EQ(question.windowTitle(), QStringLiteral("QUARZEL - Confirmation"));
    TRynMessageForm alerte("t", "", GMAlerte, MDBOk, nullptr, 0);
    EXPECT_EQ(alerte.windowTitle(), QStringLiteral("QUARZEL - Alerte"));
    EXPECT_EQ(CouleurGenreMessage(GMAlerte), 0x0000FFu);
    EXPECT_EQ(CouleurGenreMessage(9), 0x99CC99u);
    EXPECT_EQ(MotGenreMessage(9, MDBOk), "");
    TitreApplicationMessages = avant;
}

TEST(VclDialogue, DispositionDeLaFiche)
{
    qztest::applicationWidgets();
    TRynMessageForm court("Court", "Titre", GMInformation, MDBOk, nullptr, 0);
    EXPECT_EQ(court.TailleClient(), QSize(500, 155));
    EXPECT_FALSE(court.ScrollBarVisible());
    EXPECT_EQ(court.LabelTexte()->y(), court.LabelTitre()->y() + court.LabelTitre()->height() + 15);
    ASSERT_EQ(court.BoutonsAffiches().size(), 1u);
    EXPECT_EQ(libelle(court.BoutonsAffiches()[0]), QStringLiteral("Fermer"));

    TRynMessageForm coupe("A\\crlf\\B", "", GMInformation, MDBOk, nullptr, 0);
    EXPECT_EQ(coupe.LabelTexte()->text(), QStringLiteral("A\r\nB"));

    std::string moyen;
    for (int i = 0; i < 12; ++i)
        moyen += "Ligne\\crlf\\";
    TRynMessageForm milieu(moyen, "", GMInformation, MDBOk, nullptr, 0);
    const int labels = milieu.LabelTexte()->height();
    // The label height depends on the font, so it is read back instead of written as a number. The
    // 60 is the 23 and 37 of the layout rule, and twelve lines are meant to fall between its
    // minimum and its maximum.
    EXPECT_EQ(milieu.TailleClient().height(), labels + 60);

    std::string long_;
    for (int i = 0; i < 60; ++i)
        long_ += "Ligne\\crlf\\";
    TRynMessageForm grand(long_, "Titre", GMInformation, MDBOk, nullptr, 0);
    EXPECT_TRUE(grand.ScrollBarVisible());
    EXPECT_EQ(grand.TailleClient().height(), 455);
    EXPECT_EQ(grand.LabelTexte()->width(), 408 - 15);
    // The bar scrolls over what does not fit: the content height less the visible height.
    EXPECT_EQ(grand.ScrollBar()->maximum(), grand.Disposition().H - grand.ScrollBar()->height());
}

// Queued messages appear one after the other in the order of the calls; a
// message asked while one is shown waits and its call answers 2 at once;
// the result is that of the last message shown.
TEST(VclDialogue, FileDansLOrdreEtAppelImbrique)
{
    qztest::applicationWidgets();
    std::vector<std::string> vus;
    int imbrique = -1;
    qztest::Repondeur r([&](QWidget* w) {
        vus.push_back(texteDe(w));
        // Only the first form shown asks for the nested message, otherwise each answer would queue
        // another one.
        if (vus.size() == 1)
            imbrique = AfficherMessageParDefaut(true, "imbrique", "", GMInformation, MDBOk, nullptr, true);
        boutonNomme(w, vus.back() == "deux" ? QStringLiteral("&Non") : QStringLiteral("Fermer"))->click();
    });
    // With false as last argument the message is only queued: the call returns mrCancel at once
    // and the count becomes 1.
    EXPECT_EQ(AfficherMessageParDefaut(true, "un", "", GMInformation, MDBOk, nullptr, false), mrCancel);
    EXPECT_EQ(NombreMessagesEnAttente(), 1);
    // This call empties the queue, showing "un", "deux", then "imbrique". It returns mrOk from the
    // Fermer of "imbrique", although "deux" itself was answered &Non.
    EXPECT_EQ(AfficherMessageParDefaut(true, "deux", "", GMConfirmation, MDBYes | MDBNo, nullptr, true), mrOk);
    EXPECT_EQ(imbrique, mrCancel);
    EXPECT_EQ(vus, (std::vector<std::string>{"un", "deux", "imbrique"}));
    EXPECT_EQ(NombreMessagesEnAttente(), 0);
}

TEST(VclDialogue, SansInteractionEtEchapEtCroix)
{
    qztest::applicationWidgets();
    // With false as first argument nothing is shown or queued, and the answer is that of the
    // default button.
    EXPECT_EQ(AfficherMessageParDefaut(false, "t", "", GMStandard, MDBOk, nullptr, true), mrOk);
    EXPECT_EQ(AfficherMessageParDefaut(false, "t", "", GMStandard, MDBYes | MDBNo, nullptr, true), mrYes);
    EXPECT_EQ(NombreMessagesEnAttente(), 0);
    {
        // Escape takes the cancel button, which is &Non when there is no Annuler.
        qztest::Repondeur r([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        EXPECT_EQ(AfficherMessageParDefaut(true, "t", "", GMStandard, MDBYes | MDBNo, nullptr, true), mrNo);
    }
    {
        // 0x01 gives a form without buttons, so closing the window is the way out, and it counts
        // as mrCancel.
        qztest::Repondeur r([](QWidget* w) { w->close(); });
        EXPECT_EQ(AfficherMessageParDefaut(true, "t", "", GMStandard, 0x01, nullptr, true), mrCancel);
    }
}

// A form whose showing fails leaves nothing behind: the next message is
// shown and answered.
TEST(VclDialogue, UnEchecNeBloquePasLaFile)
{
    qztest::applicationWidgets();
    // The hook receives the form before it is answered and throws for one text only. It is global,
    // so it is removed before the next message.
    DefinirCrochetFicheMessage([](TRynMessageForm& f) {
        if (f.LabelTexte()->text() == QStringLiteral("casse"))
            throw std::runtime_error("affichage impossible");
    });
    EXPECT_THROW(AfficherMessageParDefaut(true, "casse", "", GMInformation, MDBOk, nullptr, true), std::runtime_error);
    DefinirCrochetFicheMessage(nullptr);
    EXPECT_EQ(NombreMessagesEnAttente(), 0);
    qztest::Repondeur r([](QWidget* w) { boutonNomme(w, QStringLiteral("&Oui"))->click(); });
    EXPECT_EQ(AfficherMessageParDefaut(true, "suivant", "", GMConfirmation, MDBYes | MDBNo, nullptr, true), mrYes);
}

// A delayed message closes itself with 1 once its delay has run out on the
// user interface's clock, whatever its buttons.
TEST(VclDialogue, DelaiRend1MemeAvecOuiNon)
{
    qztest::applicationWidgets();
    // Time on this clock moves only through Avancer, so 4999 then 1 reaches the 5000 of the delay
    // exactly, with no real waiting. Tick is called by hand to make the form look at it.
    HorlogeUI::Fausse horloge;
    bool avantEcheance = true;
    qztest::Repondeur r([&](QWidget* w) {
        auto* f = qobject_cast<TRynMessageForm*>(w);
        horloge.Avancer(4999);
        f->Tick();
        avantEcheance = f->isVisible();
        horloge.Avancer(1);
        f->Tick();
    });
    // The last argument queues the message without showing it; AfficherMessagesEnAttente then
    // shows it and returns its result.
    AfficherMessageAvecDelaiParDefaut("bient\xF4t ferm\xE9", "", 5000, GMConfirmation, MDBYes | MDBNo, false);
    EXPECT_EQ(AfficherMessagesEnAttente(), mrOk);
    EXPECT_TRUE(avantEcheance);
    EXPECT_EQ(r.Nombre(), 1);
}

// A control is shown at (58, 4) in a client area 62 wider and 37 higher,
// and goes back to its parent afterwards.
TEST(VclDialogue, ControleRenduASonParent)
{
    qztest::applicationWidgets();
    QWidget parent;
    // The parent owns the control, so the form must give it back, or it would be destroyed with
    // the form.
    auto* controle = new QWidget(&parent);
    controle->resize(200, 100);
    QSize client;
    QPoint place;
    qztest::Repondeur r([&](QWidget* w) {
        client = w->size();
        place = controle->pos();
        EXPECT_EQ(controle->parentWidget(), w);
        static_cast<QDialog*>(w)->done(mrOk);
    });
    EXPECT_EQ(AfficherMessageParDefaut(true, "", "", GMInformation, MDBOk, controle, true), mrOk);
    // 137 is under the 155 minimum of a text message: with a control, its size alone sets the
    // form's.
    EXPECT_EQ(client, QSize(262, 137));
    EXPECT_EQ(place, QPoint(58, 4));
    EXPECT_EQ(controle->parentWidget(), &parent);
}

// Without the queue a message goes to a plain message box.
TEST(VclDialogue, SansFileUneBoiteSimple)
{
    qztest::applicationWidgets();
    LibererFileMessages();
    // The window here is no TRynMessageForm, so it is ended as a plain QDialog, and the box's No
    // must come back as mrNo.
    qztest::Repondeur r([](QWidget* w) { static_cast<QDialog*>(w)->done(QMessageBox::No); });
    EXPECT_EQ(AfficherMessageParDefaut(true, "t", "T", GMStandard, MDBYes | MDBNo, nullptr, true), mrNo);
    // The queue is shared by the program and must exist again for the tests that follow.
    CreerFileMessages();
    EXPECT_EQ(r.Nombre(), 1);
}
