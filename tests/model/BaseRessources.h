// A resource table of a few records for the units that hang on it: each
// resource inserted as the server's order would bring it (identifier,
// kind, code, creation number and, for rooms, the number of rooms).
#pragma once

#include "HarnaisTable.h"
#include "../dataclient/Support.h"

#include "model/tables/SupRessource.h"

#include <gtest/gtest.h>

#include <string>

class BaseRessources : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        avant_ = TableDuSlot(SlotRessource);
        DefinirTableDuSlot(SlotRessource, &TableRessource());
        TableRessource().Declarer(Version(6, 0, 7), SlotRessource);
        CreerTableRessource();
    }
    void TearDown() override
    {
        LibererTableRessource();
        DefinirTableDuSlot(SlotRessource, avant_);
        nbtest::Environnement::TearDown();
    }
    // Inserts a resource; its record number.
    static uint32_t Ressource(int32_t id, uint8_t genre, const std::string& code, uint32_t creation,
                              int32_t salles = 1)
    {
        TableRessource().Initialiser();
        TypeRessource& r = RessourceCourant();
        r.Identifiant = id;
        r.Genre = genre;
        r.Code.Affecter(code);
        r.Nom.Affecter(code);
        r.NumeroCreation = creation;
        if (genre == GenreSalle)
            r.ReferenceA = salles;
        EXPECT_TRUE(XiInserer(TableRessource().Handle()));
        return TableRessource().NumeroCourant();
    }

private:
    TTableReseau* avant_ = nullptr;
};
