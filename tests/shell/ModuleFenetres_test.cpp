// The built program and its windowed module, as processes: the service runs
// without Qt's widget and drawing libraries (a copy of the program alone,
// without its module, starts and publishes as a service); the windowed
// program opens its module; without the module the windowed program ends
// at once with status 1, the reason logged.
#include "tests/shell/RouteSvcW.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// What the process has mapped (its libraries among them).
std::string projections(qint64 pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/maps");
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool contient(const std::string& texte, const std::string& morceau) { return texte.find(morceau) != std::string::npos; }

class ModuleFenetres : public routesvcw::RouteSvcW {
protected:
    // No SOAP client needed here.
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        preparer();
    }

    // The program windowed, headless screen, logging its states.
    std::unique_ptr<routesvcw::Processus> demarrerFenetre(const fs::path& programme)
    {
        QProcessEnvironment e = env;
        e.insert("QT_QPA_PLATFORM", "offscreen");
        auto p = std::make_unique<routesvcw::Processus>(e);
        p->p.start(QString::fromStdString(programme.string()), {"--verbose"});
        return p;
    }
};

TEST_F(ModuleFenetres, ServiceMapsNoWidgetLibrary)
{
    ASSERT_NO_FATAL_FAILURE(demarrer());
    const std::string maps = projections(svc->p.processId());
    ASSERT_TRUE(contient(maps, "libQt6Core")) << maps;
    EXPECT_FALSE(contient(maps, "libQt6Widgets")) << maps;
    EXPECT_FALSE(contient(maps, "libQt6Gui")) << maps;
    EXPECT_FALSE(contient(maps, "quarzel-svcw-fenetres")) << maps;
}

TEST_F(ModuleFenetres, WindowedProgramOpensItsModule)
{
    auto fenetre = demarrerFenetre(service);
    // The main window, made by the module, starts the session's road.
    ASSERT_TRUE(fenetre->attendre("Etat : de SuspendreRechercheControleur", 1, qztest::DelaiGardeMs)) << fenetre->sortie;
    const std::string maps = projections(fenetre->p.processId());
    EXPECT_TRUE(contient(maps, "quarzel-svcw-fenetres.so")) << maps;
    EXPECT_TRUE(contient(maps, "libQt6Widgets")) << maps;
}

TEST_F(ModuleFenetres, ProgramWithoutItsModuleServesButCannotRunWindowed)
{
    // The program alone in a folder of its own: the module is looked for
    // beside it, where it is not.
    const fs::path copie = dossier.path() / "seul" / "quarzel-svcw";
    fs::create_directories(copie.parent_path());
    fs::copy_file(service, copie);

    auto fenetre = demarrerFenetre(copie);
    ASSERT_TRUE(fenetre->p.waitForFinished(qztest::DelaiGardeMs)) << fenetre->sortie;
    fenetre->sortie += fenetre->p.readAll().toStdString();
    EXPECT_EQ(fenetre->p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fenetre->p.exitCode(), 1) << fenetre->sortie;
    EXPECT_TRUE(contient(fenetre->sortie, "non charg")) << fenetre->sortie;

    service = copie;
    ASSERT_NO_FATAL_FAILURE(demarrer());
}

} // namespace
