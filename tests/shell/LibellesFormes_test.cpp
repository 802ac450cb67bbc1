// No caption of a screen is cut with the fonts the program runs with: each
// text, measured in its own font, fits the room its widget gives it.
#include "localisation/Traduction.h"
#include "platform/SettingsStore.h"
#include "shell/fenetres/EcrPropo.h"
#include "shell/fenetres/SvcWParametresCommunication.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/LibellesCoupes.h"
#include "tests/support/TestSupport.h"
#include "ui/controles/OLSkinCheckBox.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/style/OLbsSkinData.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace {

struct LibellesFormes : ::testing::Test {
    qztest::TempDir reglages;
    std::unique_ptr<TFicheSvcWPrincipal> module;
    TOLbsSkinData skin;
    void SetUp() override
    {
        qztest::applicationWidgets();
        platform::SettingsStore::setFolders((reglages.path() / "u").string(), (reglages.path() / "m").string());
        module = std::make_unique<TFicheSvcWPrincipal>();
        skin.SetSkinJeuxCouleurs(JeuCouleursAzur());
    }
    void TearDown() override
    {
        module.reset();
        platform::SettingsStore::setFolders("", "");
    }
};

std::string optionSansEspace(std::string_view cle)
{
    return cle == "EcrSvcWPrincipalOptionTailleLimite" ? "Limiter les messages a$1Ko" : std::string();
}

std::string Liste(const std::vector<std::string>& lignes)
{
    std::string s;
    for (const std::string& l : lignes)
        s += l + "\n";
    return s;
}

} // namespace

TEST_F(LibellesFormes, ParametresDuServiceWeb)
{
    TFicheSvcWParametresCommunication cadre(*module);
    cadre.SetOLSkinData(&skin);
    cadre.resize(800, 420);
    cadre.ensurePolished();
    EXPECT_EQ(Liste(qztest::LibellesCoupes(cadre)), "");
}

// The size limit's field follows the check box's caption: a caption that
// ends on a letter keeps its last letter before the field.
TEST_F(LibellesFormes, LeChampDeLaTailleLimiteSuitLaLegende)
{
    const auto precedent = DefinirTraducteurCle(optionSansEspace);
    {
        TFicheSvcWParametresCommunication cadre(*module);
        cadre.SetOLSkinData(&skin);
        cadre.resize(800, 420);
        cadre.ensurePolished();
        const TOLSkinCheckBox& coche = *cadre.cbAppliquerTailleLimite;
        ASSERT_EQ(coche.Caption(), "Limiter les messages a");
        // The box, 6 pixels, the caption, 6 pixels: then the field.
        const int legende = QFontMetrics(coche.font()).horizontalAdvance(coche.Caption());
        EXPECT_GE(coche.width(), 11 + 6 + legende + 6);
        EXPECT_EQ(cadre.edTailleLimite->x(), coche.x() + coche.width());
        EXPECT_EQ(Liste(qztest::LibellesCoupes(cadre)), "");
    }
    DefinirTraducteurCle(precedent);
}

TEST_F(LibellesFormes, APropos)
{
    TAboutBox boite;
    boite.SetOLSkinData(&skin);
    boite.ensurePolished();
    EXPECT_EQ(Liste(qztest::LibellesCoupes(boite)), "");
}
