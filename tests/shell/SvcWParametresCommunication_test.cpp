#include "localisation/Traduction.h"
#include "platform/SettingsStore.h"
#include "runtime/VCLRegis.h"
#include "shell/fenetres/SvcWParametresCommunication.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/Repondeur.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLSkinCheckBox.h"
#include "ui/controles/OLSkinPanelArrondi.h"
#include "ui/controles/OLSkinRadioButton.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/service/InterfaceFenetree.h"
#include "ui/style/OLbsSkinData.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace {

struct CadreParametresSvcW : ::testing::Test {
    qztest::TempDir reglages;
    qztest::MessagesRetenus messages;
    std::unique_ptr<TFicheSvcWPrincipal> module;
    void SetUp() override
    {
        qztest::applicationWidgets();
        platform::SettingsStore::setFolders((reglages.path() / "u").string(), (reglages.path() / "m").string());
        module = std::make_unique<TFicheSvcWPrincipal>();
    }
    void TearDown() override
    {
        module.reset();
        platform::SettingsStore::setFolders("", "");
    }
};

} // namespace

TEST_F(CadreParametresSvcW, PortEtTailleLimiteVerifiesEnQuittantLeChamp)
{
    TFicheSvcWParametresCommunication cadre(*module);
    cadre.resize(800, 420);
    cadre.show();
    EXPECT_EQ(cadre.edPortIp->text(), "8080");
    EXPECT_TRUE(cadre.EditUrlDocumentWsdl->text().endsWith(":8080"));
    // Letters are not typed.
    cadre.edPortIp->clear();
    QTest::keyClicks(cadre.edPortIp, "9a0b9c0");
    EXPECT_EQ(cadre.edPortIp->text(), "9090");
    struct Cas {
        const char* texte;
        bool accepte;
        int port;
    } cas[] = {{"9090", true, 9090}, {"80a", false, 9090}, {"0", true, 0}, {"65536", false, 0}, {"65535", true, 65535}};
    for (const Cas& c : cas) {
        messages.Textes.clear();
        cadre.edPortIp->setText(c.texte);   // as pasted
        EXPECT_EQ(cadre.ValiderPortIp(), c.accepte) << c.texte;
        EXPECT_EQ(module->Parametres.PortIp, c.port) << c.texte;
        EXPECT_EQ(cadre.edPortIp->text(), QString::number(c.port));
        EXPECT_TRUE(cadre.EditUrlDocumentWsdl->text().endsWith(":" + QString::number(c.port)));
        EXPECT_EQ(messages.Textes.size(), c.accepte ? 0u : 1u) << c.texte;
    }
    // A limit of 0 is refused.
    cadre.edTailleLimite->setText("0");
    EXPECT_FALSE(cadre.ValiderTailleLimite());
    EXPECT_EQ(cadre.edTailleLimite->text(), "100");
    cadre.edTailleLimite->setText("250");
    EXPECT_TRUE(cadre.ValiderTailleLimite());
    EXPECT_EQ(module->Parametres.TailleLimite, 250);
}

TEST_F(CadreParametresSvcW, CasesEtBoutonsEcriventLesParametres)
{
    {
        TOLbsSkinData skin;
        skin.SetSkinJeuxCouleurs(JeuCouleursAzur());
        TFicheSvcWParametresCommunication cadre(*module);
        cadre.SetOLSkinData(&skin);
        cadre.resize(800, 420);
        cadre.show();
        // The limit field stands where "$1" is in the option's text.
        EXPECT_EQ(cadre.lbTailleLimite->x(), cadre.edTailleLimite->x() + cadre.edTailleLimite->width());
        EXPECT_GT(cadre.edTailleLimite->x(), cadre.cbAppliquerTailleLimite->x());
        EXPECT_TRUE(cadre.edTailleLimite->isReadOnly());
        cadre.cbAppliquerTailleLimite->Click();
        EXPECT_TRUE(module->Parametres.AppliquerTailleLimite);
        EXPECT_FALSE(cadre.edTailleLimite->isReadOnly());
        cadre.cbAppliquerTailleLimite->Click();
        EXPECT_TRUE(cadre.edTailleLimite->isReadOnly());
        EXPECT_EQ(cadre.edTailleLimite->text(), "100") << "kept";
        cadre.rbRpcLiteral->Click();
        EXPECT_TRUE(module->Parametres.RPCLiteral);
        cadre.cbDiffererTraitementSoap->Click();
        cadre.cbDiffererErreur401->Click();
        cadre.cbUniquementTypesSimples->Click();
        EXPECT_FALSE(module->Parametres.DiffererTraitementSoap);
        EXPECT_FALSE(module->Parametres.DiffererErreur401);
        EXPECT_TRUE(module->Parametres.UniquementTypesSimples);
        // A skinned frame in Nuance1 under its title band (from Nuance6).
        const QImage image = qztest::capturer(cadre, "parametres-service-web");
        EXPECT_EQ(qztest::pixel(image, 2, 11), skin.SkinJeuxCouleurs().Nuance6);
        EXPECT_EQ(qztest::pixel(image, 700, 400), skin.SkinJeuxCouleurs().Nuance1);
    }
    // The frame's end writes the settings.
    TFicheSvcWPrincipal relu;
    EXPECT_TRUE(relu.Parametres.RPCLiteral);
    EXPECT_TRUE(relu.Parametres.UniquementTypesSimples);
    EXPECT_FALSE(relu.Parametres.DiffererTraitementSoap);
}

TEST_F(CadreParametresSvcW, LectureSeuleServeurActif)
{
    module->Parametres.AdresseIp = "127.0.0.1";
    module->Parametres.PortIp = 0;
    TFicheSvcWParametresCommunication cadre(*module);
    cadre.show();
    cadre.Actualiser();
    EXPECT_TRUE(cadre.edPortIp->isEnabled());
    EXPECT_TRUE(cadre.lbArretNecessaire->isHidden());
    ASSERT_TRUE(module->DemarrerServeurHttp());
    cadre.Actualiser();
    for (QWidget* w : std::initializer_list<QWidget*>{cadre.edPortIp, cadre.rbRpcEncoded, cadre.rbRpcLiteral,
                                                      cadre.cbAppliquerTailleLimite, cadre.edTailleLimite,
                                                      cadre.cbDiffererTraitementSoap, cadre.cbDiffererErreur401,
                                                      cadre.cbUniquementTypesSimples, cadre.lbPortIp})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(cadre.EditUrlDocumentWsdl->isEnabled()) << "not affected";
    EXPECT_FALSE(cadre.lbArretNecessaire->isHidden());
    // A click on a disabled box changes nothing.
    QTest::mouseClick(cadre.cbUniquementTypesSimples, Qt::LeftButton);
    EXPECT_FALSE(module->Parametres.UniquementTypesSimples);
    module->ArreterServeurHttp();
    cadre.Actualiser();
    EXPECT_TRUE(cadre.cbUniquementTypesSimples->isEnabled());
}

// A refused port gives its message once. The message window takes the
// focus from the field that follows the port, which checks the port too
// when it loses the focus.
TEST_F(CadreParametresSvcW, PortRefuseUnSeulMessage)
{
    // The windowed messages, counted; each one answered as a user would.
    struct MessagesComptes : TInterfaceFenetree {
        int Nombre = 0;
        IInterfaceUtilisateur* precedent = InstallerInterfaceUtilisateur(this);
        ~MessagesComptes() override { InstallerInterfaceUtilisateur(precedent); }
        int AfficherMessage(bool interactif, const std::string& texte, const std::string& titre,
                            TypeGenreMessage genre, TypeBoutonsMessage boutons, TFenetre controle,
                            bool immediat) override
        {
            ++Nombre;
            return TInterfaceFenetree::AfficherMessage(interactif, texte, titre, genre, boutons, controle, immediat);
        }
    } service;
    qztest::Repondeur repondeur([](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->done(1);
    });
    TFicheSvcWParametresCommunication cadre(*module);
    cadre.resize(800, 420);
    cadre.show();
    cadre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&cadre, qztest::DelaiGardeMs));
    cadre.edPortIp->setFocus();
    ASSERT_TRUE(qztest::attendreQue([&] { return cadre.edPortIp->hasFocus(); }, qztest::DelaiGardeMs));
    cadre.edPortIp->selectAll();
    QTest::keyClicks(cadre.edPortIp, "70000");
    QTest::keyClick(cadre.edPortIp, Qt::Key_Tab);
    // Every message shown, waiting ones too, is answered. A second one
    // would come from a field that loses the focus: once the message window
    // is gone and the focus has settled (back in the frame's window, or
    // nowhere, as on a screen that activates no window again), no field
    // has it to lose.
    EXPECT_TRUE(qztest::attendreQue([&] {
        return repondeur.Nombre() >= 1 && QApplication::activeModalWidget() == nullptr &&
               (QApplication::focusWidget() == nullptr || cadre.isActiveWindow());
    }));
    EXPECT_EQ(service.Nombre, 1);
    EXPECT_EQ(repondeur.Nombre(), 1);
    EXPECT_EQ(cadre.edPortIp->text(), "8080");
    EXPECT_EQ(module->Parametres.PortIp, 8080);
}

// Disabled while the server runs, the port's and the limit's labels grey
// with their fields, in the main window's panel too (whose text is black).
TEST_F(CadreParametresSvcW, LibellesGrisesAvecLeursChamps)
{
    TOLSkinPanelArrondi panneau;
    panneau.resize(800, 420);
    auto* cadre = new TFicheSvcWParametresCommunication(*module, &panneau);
    cadre->resize(800, 420);
    panneau.show();
    // The darkest value of the label's text.
    const auto plusSombre = [](QLabel* l, const std::string& nom) {
        const QImage image = qztest::capturer(*l, nom);
        int sombre = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                sombre = std::min({sombre, c.red(), c.green(), c.blue()});
            }
        return sombre;
    };
    const int gris = qGray(VersQColor(cadre->cbAppliquerTailleLimite->CouleurDesactive).rgb());
    ASSERT_GT(gris, 100);
    for (QLabel* l : {cadre->lbPortIp, cadre->lbTailleLimite}) {
        ASSERT_FALSE(l->text().isEmpty());
        EXPECT_LT(plusSombre(l, "libelle-actif"), 60) << l->text().toStdString();
    }
    cadre->ActiverSaisie(false);
    for (QLabel* l : {cadre->lbPortIp, cadre->lbTailleLimite}) {
        EXPECT_FALSE(l->isEnabled());
        EXPECT_GT(plusSombre(l, "libelle-inactif"), 90) << l->text().toStdString();
    }
}
