// The little of systemd the service host needs: where unit files go, and
// running systemctl with an argument list (never through a shell).
//
// Defaults: units in /etc/systemd/system, credentials in
// /etc/ostral/credentials, "systemctl" found in PATH. The environment
// variables QZ_SYSTEMD_UNIT_DIR, QZ_SYSTEMD_CREDENTIAL_DIR and QZ_SYSTEMCTL,
// or setSystemdPaths() (tests), replace them.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct SystemdPaths {
    std::string unitFolder;
    std::string credentialFolder;
    std::string systemctl;
};

SystemdPaths systemdPaths();
// Overrides the paths; empty members keep their defaults.
void setSystemdPaths(const SystemdPaths& paths);

// systemctl can be run and the unit folder exists.
bool systemdAvailable();

// Runs systemctl with the arguments; returns its exit code (-1 when it
// could not be started or did not finish within `timeoutMs`). Its standard
// output goes to `output` when given.
int runSystemctl(const std::vector<std::string>& arguments, std::string* output = nullptr, int timeoutMs = 30000);

} // namespace platform
