// Shared set-up of the data-client tests: the program's modules up to the
// data client.
#pragma once

#include "dataclient/NetBase.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/Erreur.h"
#include "tests/support/Modules.h"

#include <gtest/gtest.h>

#include <string>

namespace nbtest {

// Starts the modules and the test's control-file format; frees leftovers.
struct Environnement : qztest::Modules<qztest::Couche::Dataclient> {
    void SetUp() override;
    void TearDown() override;
};

// Texts of an error tree, depth first: "racine[fils1|fils2[...]]".
std::string Arbre(TResultat* r);

// A stand-in for the product's control-file format (".SMP"): reads and
// writes nothing; registered by Environnement after the layer's own classes.
extern const TClasseNetFormatter ClasseControleEssai;

// Frees an error returned to the test (nullptr ignored).
void Liberer(TResultat* r);

} // namespace nbtest
