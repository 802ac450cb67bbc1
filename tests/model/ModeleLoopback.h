// The model of this process on the real road: the loopback data server in
// process serves a seed, the data client logs in as "ABC" and loads the
// base into the model's tables, the model's requests go through that client
// and the orders the server pushes land in the tables.
#pragma once

#include "model/SupNetBase.h"

#include "dataclient/ApplicationNetlib.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"

#include "../dataclient/ConnexionLoopback.h"
#include "../dataclient/Support.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qzmodele {

class ApplicationModele : public TApplicationNetlib {
protected:
    std::unique_ptr<TNetBase> CreerBase() override;
};

// The demo seed with holidays before, inside and after the year (which
// starts on 7 September 2026), a weighting, "Aucun" and "PEG".
loopback::Seed graineDuTest();
// tools/loopback/demo.seed, the sample that scripts/run serves.
loopback::Seed graineDemo();
// graineDuTest() followed by the records of `texte` (seed syntax).
loopback::Seed graineDuTestAvec(const char* texte);

// The current record of `t` as its network record in upper-case hex, as
// the data probe lists it; "?" when it cannot be written.
std::string reseauCourant(TTableModele& t);
// The record number of the record of `identifiant` in `t`, 0 when none;
// the table's position is kept.
uint32_t Numero(TTableModele& t, int32_t identifiant);

// While it lives, "ABC" is the connected user with his rights on profile 1
// (he is in its administration group), as the program's shell sets them
// after the login.
struct ConnecteSurProfil1 {
    ConnecteSurProfil1();
    ~ConnecteSurProfil1();
    ConnecteSurProfil1(const ConnecteSurProfil1&) = delete;
    ConnecteSurProfil1& operator=(const ConnecteSurProfil1&) = delete;
};

class ModeleLoopback : public nbtest::Environnement {
protected:
    void SetUp() override;
    void TearDown() override;
    // Serves `seed`, logs in and loads the base into the model.
    void charger(const loopback::Seed& seed);
    // Reads the server's base again into the model.
    void recharger();

    std::unique_ptr<loopback::Server> server;
    std::unique_ptr<nbtest::ConnexionLoopback> connexion;
    TOlClientDonnees* client = nullptr;
    std::unique_ptr<ApplicationModele> app;
    TSupNetBase* base = nullptr;
};

// A fixture loading Graine::graine() before each test.
template <class Graine>
class ModeleLoopbackSur : public ModeleLoopback {
protected:
    void SetUp() override
    {
        ModeleLoopback::SetUp();
        ASSERT_NO_FATAL_FAILURE(charger(Graine::graine()));
    }
};

} // namespace qzmodele
