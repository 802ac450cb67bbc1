#include "localisation/Traduction.h"
#include "shell/fenetres/EcrPropo.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/MessagesRetenus.h"
#include "ui/service/InterfaceFenetree.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLbsSkinData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

std::string avecBoitePostale(std::string_view cle)
{
    return cle == "EcrPropoBPost" ? "BP 42" : std::string();
}

// A language module that gives the maker's e-mail address and web site.
std::string avecContacts(std::string_view cle)
{
    if (cle == "EcrPropoLabelEMail")
        return "aide@quarzel.test";
    if (cle == "EcrPropoLabelWeb")
        return "https://quarzel.test";
    return std::string();
}

// The maker's name and city, the heading, and the one contact line of key
// cleContact (none when null).
const char* cleContact = nullptr;
std::string avecUnContact(std::string_view cle)
{
    if (cle == "EcrPropoCommentaire")
        return "Pour toute question, contactez-nous :";
    if (cle == "EcrPropoSociete")
        return "Quarzel";
    if (cle == "EcrPropoVille")
        return "Lyon";
    return cleContact && cle == cleContact ? "42" : std::string();
}

} // namespace

TEST(APropos, BoitePostaleVideEtLiens)
{
    qztest::applicationWidgets();
    std::vector<QString> ouverts;
    auto ouvrir = TAboutBox::OuvrirLien();
    TAboutBox::OuvrirLien() = [&](const QString& adresse) {
        ouverts.push_back(adresse);
        return true;
    };
    {
        const auto precedent = DefinirTraducteurCle(avecBoitePostale);
        TAboutBox boite;
        EXPECT_TRUE(boite.BoitePostale->isVisibleTo(&boite));
        EXPECT_EQ(boite.Societe->y(), 105);
        DefinirTraducteurCle(precedent);
    }
    TAboutBox boite;
    ASSERT_TRUE(boite.BoitePostale->text().isEmpty());
    EXPECT_FALSE(boite.BoitePostale->isVisibleTo(&boite));
    EXPECT_EQ(boite.Societe->y(), boite.BoitePostale->y()) << "the maker's name moves onto the postal box line";
    EXPECT_EQ(boite.contentsRect().size(), QSize(345, 410)) << "the client area";
    EXPECT_EQ(boite.LabelWeb->x(), boite.Label1->x() + boite.Label1->width() + 5);
    EXPECT_EQ(boite.LabelEMail->x(), boite.Label2->x() + boite.Label2->width() + 5);
    {   // A rounded form framed in Nuance6 of its skin, in Nuance1 under the texts.
        TOLbsSkinData skin;
        skin.SetSkinJeuxCouleurs(JeuCouleursAzur());
        boite.SetOLSkinData(&skin);
        const QImage image = qztest::capturer(boite, "a-propos");
        EXPECT_EQ(qztest::pixel(image, 0, image.height() / 2), skin.SkinJeuxCouleurs().Nuance6);
        EXPECT_EQ(qztest::pixel(image, image.width() - 20, image.height() - 60), skin.SkinJeuxCouleurs().Nuance1);
        boite.SetOLSkinData(nullptr);
    }
    // Escape ends it as the button does.
    QTimer::singleShot(0, [&] { QTest::keyClick(&boite, Qt::Key_Escape); });
    EXPECT_EQ(boite.exec(), 2);
    QTimer::singleShot(0, [&] { boite.OkButton->Click(); });
    EXPECT_EQ(boite.exec(), 2);
    TAboutBox::OuvrirLien() = ouvrir;
    // Only web and mail addresses are handed to the system.
    EXPECT_FALSE(ouvrir("file:///etc/passwd"));
    EXPECT_FALSE(ouvrir("javascript:alert(1)"));
}

// The contacts are the language module's: a line it does not give is not
// shown, nor the caption of a link without its address; nothing of the
// program's own stands in for them.
TEST(APropos, SeulsLesContactsDuModuleDeLangueSontMontres)
{
    qztest::applicationWidgets();
    {
        TAboutBox boite;
        for (QLabel* l : boite.findChildren<QLabel*>()) {
            EXPECT_FALSE(l->text().contains("example")) << l->text().toStdString();
            EXPECT_FALSE(l->text().contains("00 00")) << l->text().toStdString();
            EXPECT_TRUE(l->isHidden() || !l->text().isEmpty() || !l->pixmap().isNull()) << "an empty line shown";
        }
        EXPECT_TRUE(boite.LabelEMail->isHidden());
        EXPECT_TRUE(boite.Label2->isHidden()) << "the e-mail caption without its address";
        EXPECT_TRUE(boite.LabelWeb->isHidden());
        EXPECT_TRUE(boite.Label1->isHidden()) << "the web caption without its address";
        EXPECT_FALSE(boite.Societe->isHidden());
    }
    const auto precedent = DefinirTraducteurCle(avecContacts);
    TAboutBox boite;
    DefinirTraducteurCle(precedent);
    EXPECT_EQ(boite.LabelEMail->text(), "aide@quarzel.test");
    EXPECT_FALSE(boite.LabelEMail->isHidden());
    EXPECT_FALSE(boite.Label2->isHidden());
    EXPECT_FALSE(boite.LabelWeb->isHidden());
    EXPECT_FALSE(boite.Label1->isHidden());
    EXPECT_EQ(boite.LabelWeb->x(), boite.Label1->x() + boite.Label1->width() + 5);
    EXPECT_EQ(boite.LabelEMail->x(), boite.Label2->x() + boite.Label2->width() + 5);

    // Opened by the desktop: nothing to say.
    auto ouvrir = TAboutBox::OuvrirLien();
    std::vector<QString> ouverts;
    bool ouvre = true;
    TAboutBox::OuvrirLien() = [&](const QString& adresse) {
        ouverts.push_back(adresse);
        return ouvre;
    };
    qztest::MessagesRetenus messages;
    QTest::mouseClick(boite.LabelEMail, Qt::LeftButton);
    QTest::mouseClick(boite.LabelWeb, Qt::LeftButton);
    EXPECT_EQ(ouverts, (std::vector<QString>{"mailto:aide@quarzel.test", "https://quarzel.test"}));
    EXPECT_TRUE(messages.Textes.empty());
    // No browser, no mail program: the user is told, with the address.
    ouvre = false;
    QTest::mouseClick(boite.LabelEMail, Qt::LeftButton);
    QTest::mouseClick(boite.LabelWeb, Qt::LeftButton);
    TAboutBox::OuvrirLien() = ouvrir;
    ASSERT_EQ(messages.Textes.size(), 2u);
    EXPECT_EQ(messages.Textes[0], TexteCle("EcrPropoErreurOuvertureEMail") + "\r\naide@quarzel.test");
    EXPECT_EQ(messages.Textes[1], TexteCle("EcrPropoErreurOuvertureWeb") + "\r\nhttps://quarzel.test");

    // The message as the user sees it (a picture of it).
    InstallerInterfaceFenetree();
    TAboutBox::OuvrirLien() = [](const QString&) { return false; };
    bool vu = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            vu = true;
            qztest::capturer(*m, "a-propos-lien-sans-navigateur");
            m->close();
        }
    });
    boite.LabelWebClick();
    TAboutBox::OuvrirLien() = ouvrir;
    InstallerInterfaceUtilisateur(&messages);
    EXPECT_TRUE(vu);
}

// The heading that asks the reader to get in touch stands over a way to do
// so, never over the maker's name and city alone.
TEST(APropos, LEnTeteDesContactsNeVaQuAvecUnContact)
{
    qztest::applicationWidgets();
    const struct {
        const char* nom;
        const char* cleContact; // the one contact line given, or none
        bool enTete;
    } cas[] = {
        {"name and city only", nullptr, false},
        {"a postal box", "EcrPropoBPost", true},
        {"a telephone number", "EcrPropoTelephone", true},
        {"an e-mail address", "EcrPropoLabelEMail", true},
        {"a web site", "EcrPropoLabelWeb", true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        cleContact = c.cleContact;
        const auto precedent = DefinirTraducteurCle(avecUnContact);
        TAboutBox boite;
        DefinirTraducteurCle(precedent);
        EXPECT_EQ(!boite.Commentaires->isHidden(), c.enTete);
        EXPECT_FALSE(boite.Societe->isHidden());
        EXPECT_FALSE(boite.Ville->isHidden());
    }
    // The program's own texts give no contact line: no heading.
    TAboutBox boite;
    EXPECT_TRUE(boite.Commentaires->isHidden());
    qztest::capturer(boite, "a-propos-sans-contact");
}
