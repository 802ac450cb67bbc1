#include "localisation/Traduction.h"
#include "platform/SettingsStore.h"
#include "runtime/VCLRegis.h"
#include "shell/SvcWParametresCommunication.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "tests/support/TestSupport.h"
#include "ui/OLSkinCheckBox.h"
#include "ui/OLSkinRadioButton.h"
#include "ui/OLbsSkinBoxCtrls.h"
#include "ui/OLbsSkinData.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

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
