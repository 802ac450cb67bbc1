// Fixture of the curricula, modules and curriculum-module relation tests:
// the three tables declared at their slots and empty, the supervisor
// connected (every right) until a test disconnects it; the modules up to
// the data client started.
#pragma once

#include "HarnaisTable.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupCursus.h"
#include "model/tables/SupModule.h"
#include "model/tables/SupRelationCursusModule.h"

#include "../dataclient/Support.h"

#include <gtest/gtest.h>

// Derived tests work on shared tables and a shared user base reached through accessors, so what
// SetUp installs outlives the fixture object unless TearDown undoes it. An override must call both
// methods of this class.
class BaseCursus : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        // The user base is shared between tests; emptying it first keeps the insertion of user
        // number 1 from meeting a user left by another test.
        utilisateurs.Vider();
        TypeUtilisateur u;
        u.Numero = 1;
        u.Code = CODE_SUPERVISEUR;
        u.Nom = u.Code;
        u.MotDePasse.AffecterEnClair(MotDePasseStocke(""));
        ASSERT_TRUE(utilisateurs.InsererUtilisateur(u));
        utilisateurs.CodeUtilisateurConnecte = CODE_SUPERVISEUR;
        // The slot's previous table is saved before it is replaced, since TearDown has no other
        // way to find it.
        for (int i = 0; i < 3; ++i) {
            avant[i] = TableDuSlot(numerosDeSlot[i]);
            DefinirTableDuSlot(numerosDeSlot[i], &tables[i]());
            tables[i]().Declarer(Version(6, 0, 7), numerosDeSlot[i]);
            tables[i]().CreerTable();
        }
    }
    void TearDown() override
    {
        // Each table is released while its slot still points to it, then the slot gets back what
        // SetUp found there.
        for (int i = 0; i < 3; ++i) {
            tables[i]().LibererTable();
            DefinirTableDuSlot(numerosDeSlot[i], avant[i]);
        }
        utilisateurs.Vider();
        nbtest::Environnement::TearDown();
    }
    // A curriculum or module as the server's order brings it; its record
    // number.
    static uint32_t Recu(TTableModele& t, int32_t id, const char* libelle, const char* code)
    {
        t.Initialiser();
        // This cast holds only for tables whose work record is a TypeLibelleCode, so relations
        // have their own helper below.
        auto& r = *static_cast<TypeLibelleCode*>(t.Travail());
        r.Identifiant = id;
        r.Libelle.Affecter(libelle);
        r.Code.Affecter(code);
        r.Present = 1;
        EXPECT_TRUE(XiInserer(t.Handle()));
        return t.NumeroCourant();
    }
    static uint32_t Relation(int32_t id, uint32_t cursus, uint32_t module)
    {
        TTableModele& t = TableRelationCursusModule();
        t.Initialiser();
        TypeRelationCursusModule& r = RelationCursusModuleCourant();
        r.Identifiant = id;
        // Both links are record numbers, as returned by Recu, not server identifiers.
        r.Cursus = cursus;
        r.Module = module;
        EXPECT_TRUE(XiInserer(t.Handle()));
        return t.NumeroCourant();
    }
    static bool Vivant(TTableModele& t, uint32_t numero)
    {
        std::vector<uint8_t> tampon(static_cast<std::size_t>(XiTailleEnregistrement(t.Handle())));
        // Number 0 means no record and is answered before the table is read.
        return numero != 0 && XiLire(t.Handle(), numero, tampon.data());
    }

    TBaseUtilisateurs& utilisateurs = BaseUtilisateurs();
    // The three arrays share one index: 0 for curricula, 1 for modules, 2 for relations.
    // Reordering one means reordering the others.
    const int32_t numerosDeSlot[3] = {SlotCursus, SlotModule, SlotRelationCursusModule};
    TTableModele& (*const tables[3])() = {TableCursus, TableModule, TableRelationCursusModule};
    TTableReseau* avant[3] = {};
};
