// Fixtures of the family, sub-family and family-relation tests: the three
// family tables declared at their slots, and stand-in tables of subjects
// (slot 11) and resources (slot 18) holding bare identifiers, for the
// elements.
#pragma once

#include "HarnaisTable.h"

#include "model/tables/SupFamille.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupSousFamille.h"
#include "runtime/Comparai.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

// The three family tables declared at their slots, the training-centre
// option off; the slots' tables and the option put back afterwards.
class TablesFamilles : public ::testing::Test {
protected:
    void SetUp() override
    {
        cfa_ = ParametresBase().ActivationCFA;
        ParametresBase().ActivationCFA = 0;
        Remplacer(SlotFamille, &TableFamille());
        Remplacer(SlotSousFamille, &TableSousFamille());
        Remplacer(SlotRelationFamille, &TableRelationFamille());
        TableFamille().Declarer(Version(6, 0, 7), 8);
        TableSousFamille().Declarer(Version(6, 0, 7), 9);
        TableRelationFamille().Declarer(Version(6, 0, 7), 20);
        CreerTableFamille();
        CreerTableSousFamille();
        CreerTableRelationFamille();
    }
    void TearDown() override
    {
        LibererTableRelationFamille();
        LibererTableSousFamille();
        LibererTableFamille();
        for (auto& [slot, table] : avant_)
            DefinirTableDuSlot(slot, table);
        ParametresBase().ActivationCFA = cfa_;
    }
    // Puts `table` at `slot` for the test.
    void Remplacer(int32_t slot, TTableReseau* table)
    {
        avant_.try_emplace(slot, TableDuSlot(slot));
        DefinirTableDuSlot(slot, table);
    }
    // A family as the server's modification order would bring it; its
    // record number.
    static uint32_t Famille(int32_t id, uint8_t genre, const char* libelle)
    {
        TypeFamille& f = FamilleCourant();
        f = TypeFamille{};
        f.Identifiant = id;
        f.Genre = genre;
        f.Libelle.Affecter(libelle);
        EXPECT_TRUE(XiInserer(TableFamille().Handle()));
        return TableFamille().NumeroCourant();
    }

private:
    uint8_t cfa_ = 0;
    std::map<int32_t, TTableReseau*> avant_;
};

class FamillesTest : public TablesFamilles {
protected:
    static constexpr int32_t SlotMatieres = 11, SlotRessources = 18;

    void SetUp() override
    {
        TablesFamilles::SetUp();
        matieres_ = Elements(".MAT", SlotMatieres);
        ressources_ = Elements(".RES", SlotRessources);
        Remplacer(SlotMatieres, matieres_.get());
        Remplacer(SlotRessources, ressources_.get());
    }

    static std::unique_ptr<TTableModele> Elements(const char* nom, int32_t slot)
    {
        TDefinitionTable d;
        d.Nom = nom;
        d.Slot = slot;
        d.TailleLocale = 8;
        d.Index = {{{{0, 4, ComparerEntiers32}}, false}};
        d.IndexIdentifiant = 1;
        d.Dispositions = {{false, {}, 4, nullptr, nullptr, {ChampOctets(0, 4, 4)}}};
        auto t = std::make_unique<TTableModele>(d);
        t->CreerTable();
        return t;
    }
    // Adds an element of that identifier; its record number.
    static uint32_t Element(TTableModele& t, int32_t id)
    {
        PoserI32(t.Travail(), id);
        EXPECT_TRUE(XiInserer(t.Handle()));
        return t.NumeroCourant();
    }
    // Records as the server's modification orders would bring them; their
    // record numbers (families: TablesFamilles::Famille).
    static uint32_t SousFamille(int32_t id, uint32_t famille, const char* nom)
    {
        TypeSousFamille& s = SousFamilleCourant();
        s = TypeSousFamille{};
        s.Identifiant = id;
        s.Famille = famille;
        s.Nom.Affecter(nom);
        EXPECT_TRUE(XiInserer(TableSousFamille().Handle()));
        return TableSousFamille().NumeroCourant();
    }
    static uint32_t Relation(int32_t id, uint32_t element, uint32_t sousFamille)
    {
        TypeSousFamille s{};
        XiLire(TableSousFamille().Handle(), sousFamille, &s);
        TypeRelationFamille& r = RelationFamilleCourant();
        r = TypeRelationFamille{};
        r.Identifiant = id;
        r.Element = element;
        r.Famille = s.Famille;
        r.SousFamille = sousFamille;
        EXPECT_TRUE(XiInserer(TableRelationFamille().Handle()));
        return TableRelationFamille().NumeroCourant();
    }
    // The (element, heading) pairs of the relation table, in index 1 order.
    static std::vector<std::pair<uint32_t, uint32_t>> Relations()
    {
        std::vector<std::pair<uint32_t, uint32_t>> v;
        TTableModele& t = TableRelationFamille();
        for (bool ok = XiPremier(t.Handle(), 1); ok; ok = XiSuivant(t.Handle(), 1))
            v.emplace_back(RelationFamilleCourant().Element, RelationFamilleCourant().SousFamille);
        return v;
    }

    std::unique_ptr<TTableModele> matieres_, ressources_;
};
