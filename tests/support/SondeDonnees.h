// A second data client for a test: the probe program (qz-data-probe, built
// with the tests) logs in to a data server in a process of its own, loads
// the base into its own model and keeps it in step with the pushed orders;
// the test reads the probe's tables to see what its own changes did there.
//
//   qztest::SondeDonnees sonde;
//   ASSERT_TRUE(sonde.demarrer(server.port(), "ABC", "SECRET")) << sonde.journal();
//   ... the test's client creates the civility "Mme" ...
//   ASSERT_TRUE(sonde.attendreEnregistrement(".CIV", "Mme")) << sonde.journal();
//
// Every wait runs the test's event loop (the data server of a test runs in
// it) until the probe's answer holds what is awaited or the deadline passes
// (by default the hang guard DelaiGardeMs).
#pragma once

#include "tests/support/TestSupport.h"

#include <QProcess>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qztest {

// Bytes as upper-case hex, as the probe writes a network record.
inline std::string hexaMajuscules(const std::vector<std::uint8_t>& octets)
{
    static const char chiffres[] = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t o : octets) {
        s += chiffres[o >> 4];
        s += chiffres[o & 15];
    }
    return s;
}

// One record of a table of the probe's model.
struct EnregistrementSonde {
    int32_t identifiant = 0;
    std::string nom;    // the name field, else the first text of the network layout
    std::string reseau; // the network record, upper-case hex
};

class SondeDonnees {
public:
    SondeDonnees() = default;
    ~SondeDonnees();
    SondeDonnees(const SondeDonnees&) = delete;
    SondeDonnees& operator=(const SondeDonnees&) = delete;

    // Starts the probe on the data server at 127.0.0.1:port and waits until
    // it has loaded the base; false when it failed or did not in time.
    bool demarrer(uint16_t port, const std::string& utilisateur, const std::string& motDePasse,
                  int delaiMs = DelaiGardeMs);

    // The records of a table (by its name, ".CIV") as the probe has them
    // now; nothing when the probe did not answer or knows no such table.
    std::optional<std::vector<EnregistrementSonde>> lister(const std::string& table, int delaiMs = DelaiGardeMs);

    // Until `condition` holds on the table's records: asked once, then
    // again each time the probe has applied another pushed order; false at
    // the deadline.
    bool attendreTable(const std::string& table,
                       const std::function<bool(const std::vector<EnregistrementSonde>&)>& condition,
                       int delaiMs = DelaiGardeMs);
    // The record of that name once the table holds one.
    std::optional<EnregistrementSonde> attendreEnregistrement(const std::string& table, const std::string& nom,
                                                              int delaiMs = DelaiGardeMs);
    // Until the table holds no record of that name.
    bool attendreAbsence(const std::string& table, const std::string& nom, int delaiMs = DelaiGardeMs);
    // The same by identifier.
    std::optional<EnregistrementSonde> attendreIdentifiant(const std::string& table, int32_t identifiant,
                                                           int delaiMs = DelaiGardeMs);
    bool attendreAbsenceIdentifiant(const std::string& table, int32_t identifiant, int delaiMs = DelaiGardeMs);

    // The rights of the probe's user on the planning served, one digit 0 or
    // 1 per field of TypeDroits in its order; nothing when it did not answer.
    std::optional<std::string> droits(int delaiMs = DelaiGardeMs);

    // Ends the probe ("quit"); its exit status (-1 when it crashed or did
    // not end in time). A sanitizer's report makes the status non-zero.
    int arreter(int delaiMs = DelaiGardeMs);

    // The pushed orders the probe's model applied / refused (their texts).
    std::size_t ordresAppliques() const { return ordres_; }
    const std::vector<std::string>& refus() const { return refus_; }
    // Everything the probe wrote (stdout, then stderr), for failure messages.
    std::string journal() const;

private:
    // The next whole line of stdout, running the loop until it comes.
    std::optional<std::string> ligneSuivante(int delaiMs);
    void lire();

    QProcess processus_;
    std::string sortie_;       // stdout not read as lines yet
    std::string journal_;      // stdout as received
    std::string erreurs_;      // stderr as received
    std::vector<std::string> lignes_;
    std::size_t luJusque_ = 0; // lines consumed
    std::vector<std::string> refus_;
    std::size_t ordres_ = 0;   // pushed orders applied
};

} // namespace qztest
