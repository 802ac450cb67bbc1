// Fixture of the partition, part-link and student tests: a whole base of
// version 6.0.7 with every table created and empty, the supervisor
// connected (every right), exclusive mode until a test installs client-mode
// services of its own.
#pragma once

#include "BaseModeleEssai.h"
#include "HarnaisTable.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupEleve.h"
#include "model/tables/SupLiensPartie.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRelationPartition.h"
#include "model/tables/SupRelationRessourceEleve.h"
#include "model/tables/SupRessource.h"

#include "../dataclient/Support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class BaseEleves : public BaseModeleEssai {
protected:
    // A resource created locally; its record number.
    static uint32_t Ressource(uint8_t genre, const std::string& nom, uint32_t partition = 0)
    {
        EXPECT_TRUE(CreerRessource(genre, nom, nom, "", partition, 0, 0)) << nom;
        return TableRessource().NumeroCourant();
    }
    // A partition created locally; its record number.
    static uint32_t Partition(uint32_t diplome, const std::string& nom)
    {
        EXPECT_TRUE(CreerPartition(nom, diplome)) << nom;
        return TablePartition().NumeroCourant();
    }
    // A student created locally; its record number.
    static uint32_t Eleve(const std::string& nom, const std::string& prenom = "Jean", double date = 36526.0)
    {
        EXPECT_TRUE(CreerEleve(nom, prenom, date)) << nom;
        return TableEleve().NumeroCourant();
    }
    static void DonnerIdentifiant(TTableModele& t, uint32_t numero, int32_t identifiant)
    {
        ASSERT_TRUE(t.AllerA(numero));
        PoserI32(t.Travail(), identifiant);
        ASSERT_TRUE(XiModifier(t.Handle()));
    }
    static TypeRessource LireRessource(uint32_t numero)
    {
        TypeRessource r{};
        XiLire(TableRessource().Handle(), numero, &r);
        return r;
    }
    static TypePartition LirePartition(uint32_t numero)
    {
        TypePartition p{};
        XiLire(TablePartition().Handle(), numero, &p);
        return p;
    }

    TServicesFactices services{true};
};
