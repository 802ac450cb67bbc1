#include "platform/Systemd.h"
#include "runtime/ServiceControlManager.h"
#include "runtime/ServiceNTOstral.h"

#include <gtest/gtest.h>

// The unit the windowed program shows for its planning is the one the
// installation writes: the planning in front of the switch, the login as a
// credential file, never in the text.
TEST(TexteUnite, PlanningEtCredentielSansSecret)
{
    platform::setSystemdPaths({"/tmp/unites", "/tmp/credentiels", ""});
    TServiceNTOstral w;
    w.NomService = "SVCWEBQZ60Service3";
    w.LibelleService = "Vozevod Are QZ60 UFR";
    w.ParametresService = " \"UFR\"";
    const std::string sans = TServiceControlManager::TexteUnite(w, "/opt/q/quarzel-svcw");
    EXPECT_NE(sans.find("Description=Ostral - Vozevod Are QZ60 UFR\n"), std::string::npos) << sans;
    EXPECT_NE(sans.find("ExecStart=\"/opt/q/quarzel-svcw\"  \"UFR\" -svc\n"), std::string::npos) << sans;
    EXPECT_EQ(sans.find("LoadCredential="), std::string::npos);
    w.CredentielService = "3 ABCsecret\n";
    const std::string avec = TServiceControlManager::TexteUnite(w, "/opt/q/quarzel-svcw");
    EXPECT_NE(avec.find("LoadCredential=login:/tmp/credentiels/"), std::string::npos) << avec;
    EXPECT_EQ(avec.find("secret"), std::string::npos);
    platform::setSystemdPaths({});
}
