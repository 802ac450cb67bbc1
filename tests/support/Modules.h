// The program's module start-up for tests: the same per-layer functions
// the program runs (shell/ModulesProgramme.h), in its order, up to the
// layer a test program stands on. A test program names only the layers it
// links: the layers above are never called.
//
//   struct MesTests : qztest::Modules<qztest::Couche::Messaging> { ... };
//
// SetUp finalises what an earlier test left and starts the layers; TearDown
// finalises the classes and the layers.
#pragma once

#include "dataclient/ModulesDataclient.h"
#include "datastore/ModulesDatastore.h"
#include "localisation/ModulesLocalisation.h"
#include "messaging/ModulesMessaging.h"
#include "model/ModulesModel.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/ModulesRuntime.h"

#include <gtest/gtest.h>

namespace qztest {

enum class Couche { Runtime, Datastore, Localisation, Messaging, Dataclient, Model };

template <Couche C>
void initialiserModules()
{
    InitialiserModulesRuntime();
    if constexpr (C >= Couche::Datastore)
        InitialiserModulesDatastore();
    if constexpr (C >= Couche::Localisation)
        InitialiserModulesLocalisation();
    if constexpr (C >= Couche::Messaging)
        InitialiserModulesMessaging();
    if constexpr (C >= Couche::Dataclient)
        InitialiserModulesDataclient();
    if constexpr (C >= Couche::Model)
        InitialiserModulesModel();
}

template <Couche C>
void finaliserModules()
{
    TClasseFinalisable::FinaliserClasses();
    if constexpr (C >= Couche::Model)
        FinaliserModulesModel();
    if constexpr (C >= Couche::Dataclient)
        FinaliserModulesDataclient();
    if constexpr (C >= Couche::Localisation)
        FinaliserModulesLocalisation();
    FinaliserModulesRuntime();
}

template <Couche C>
class Modules : public ::testing::Test {
protected:
    void SetUp() override
    {
        TClasseFinalisable::FinaliserClasses();
        initialiserModules<C>();
    }
    void TearDown() override { finaliserModules<C>(); }
};

} // namespace qztest
