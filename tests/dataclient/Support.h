// Shared set-up of the data-client tests: errors need a published-parameter
// list (a small stand-in here), and the layer's event ids.
#pragma once

#include "dataclient/NetBase.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/Erreur.h"

#include <gtest/gtest.h>

#include <string>

namespace nbtest {

// Installs the stand-in list and the module state; frees leftovers.
struct Environnement : ::testing::Test {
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
