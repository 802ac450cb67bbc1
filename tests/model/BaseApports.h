// Fixture of the contribution tests: a whole base of the current version,
// every table empty but for the records the contributions name, the
// supervisor connected (every right).
//
//   course types  "Aucun" 28 (kind 0), "Cours" 56 (1), "TD" 84 (2),
//                 "Option" 112 (3)
//   subjects      MATHS 228, ANG 456
//   curricula     CAP 52, BAC 104        modules  HYG 52, GES 104
//   resources     diploma 560, TD 1120, option 1680, teacher 2240
//   calendar      136
#pragma once

#include "BaseModeleEssai.h"
#include "HarnaisTable.h"

#include "dataclient/NetXi.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupApportMatiere.h"
#include "model/tables/SupCalendrier.h"
#include "model/tables/SupCursus.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupModule.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRelationApportPeriode.h"
#include "model/tables/SupRelationCursusModule.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupTypologieCours.h"

#include "../dataclient/Support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Fills a fresh base with the records that contributions and period relations point to, and gives
// tests short helpers to add more and read them back. Each insertion returns a record number,
// which the fixture keeps in a field; references between records are made with these numbers, not
// with the identifiers passed in. A test therefore passes `cap` or `td` to Apport, then the number
// Apport returns to ApportPeriode. The records are laid out in SetUp, after the base class has
// done its own.
class BaseApports : public BaseModeleEssai {
protected:
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        aucun = Typologie(28, "Aucun", 0);
        cours = Typologie(56, "Cours", 1);
        td = Typologie(84, "TD", 2);
        option = Typologie(112, "Option", 3);
        maths = Matiere(228, "MATHS", 1);
        anglais = Matiere(456, "ANG", 2);
        cap = LibelleCode(SlotCursus, 52, "CAP Cuisine", "CAP");
        bac = LibelleCode(SlotCursus, 104, "Bac Pro", "BAC");
        hygiene = LibelleCode(SlotModule, 52, "Hygiene", "HYG");
        gestion = LibelleCode(SlotModule, 104, "Gestion", "GES");
        diplome = Ressource(560, GenreDiplome, "CAP1");
        groupeTD = Ressource(1120, GenreTD, "CAP1-TD");
        groupeOption = Ressource(1680, GenreOption, "CAP1-OPT");
        professeur = Ressource(2240, GenreProfesseur, "DURAND");
        calendrier = Inserer(SlotCalendrier, 136, [](uint8_t* r) {
            reinterpret_cast<TypeCalendrier*>(r)->Nom.Affecter("Semestres");
        });
    }
    void TearDown() override
    {
        BaseModeleEssai::TearDown();
    }

    uint32_t Typologie(int32_t id, const char* nom, uint8_t genre)
    {
        return Inserer(SlotTypologieCours, id, [&](uint8_t* r) {
            auto* t = reinterpret_cast<TypeTypologieCours*>(r);
            t->Nom.Affecter(nom);
            t->Genre = genre;
        });
    }
    uint32_t Matiere(int32_t id, const char* code, uint32_t numero)
    {
        return Inserer(SlotMatiere, id, [&](uint8_t* r) {
            auto* m = reinterpret_cast<TypeMatiere*>(r);
            m->Code.Affecter(code);
            m->Libelle.Affecter(code);
            m->Numero = numero;
        });
    }
    // Serves curricula and modules alike, as both are written through TypeLibelleCode; `slot`
    // chooses the table. The same identifier may appear in both, as 52 does for CAP and HYG.
    uint32_t LibelleCode(int32_t slot, int32_t id, const char* libelle, const char* code)
    {
        return Inserer(slot, id, [&](uint8_t* r) {
            auto* l = reinterpret_cast<TypeLibelleCode*>(r);
            l->Libelle.Affecter(libelle);
            l->Code.Affecter(code);
            l->Present = 1;
        });
    }
    uint32_t Ressource(int32_t id, uint8_t genre, const char* nom)
    {
        // Resources are built in the table's current record rather than through Inserer:
        // InitialiserRessource prepares it for the kind, so it must run before the fields are set,
        // and the insertion must come before NumeroCourant is read.
        InitialiserRessource(genre, 0);
        TypeRessource& r = RessourceCourant();
        r.Identifiant = id;
        r.Code.Affecter(nom);
        r.Nom.Affecter(nom);
        // Taken from the identifier, so resources with different identifiers get different
        // creation numbers.
        r.NumeroCreation = static_cast<uint32_t>(id);
        EXPECT_TRUE(XiInserer(TableRessource().Handle()));
        return TableRessource().NumeroCourant();
    }
    // A contribution / a period relation as the server's order brings it.
    uint32_t Apport(int32_t id, uint8_t genre, uint32_t element, uint32_t matiere, uint32_t typologie, int32_t duree)
    {
        // `genre` tells whether `element` is the number of a curriculum or of a module, so the two
        // must agree. `duree` is in hundredths of an hour: 300 is 3 h.
        return Inserer(SlotApportMatiere, id, [&](uint8_t* r) {
            auto* a = reinterpret_cast<TypeApportMatiere*>(r);
            a->Genre = genre;
            a->Element = element;
            a->Matiere = matiere;
            a->Typologie = typologie;
            a->Duree = duree;
        });
    }
    // With the defaults, the relation names no calendar, has period 0 and is not ticked.
    uint32_t ApportPeriode(int32_t id, uint32_t ressource, uint32_t apport, uint32_t cal = 0, int32_t periode = 0,
                           uint8_t coche = 0)
    {
        return Inserer(SlotRelationApportPeriode, id, [&](uint8_t* r) {
            auto* a = reinterpret_cast<TypeRelationApportPeriode*>(r);
            a->Ressource = ressource;
            a->Apport = apport;
            a->Calendrier = cal;
            a->Periode = periode;
            a->Coche = coche;
        });
    }
    uint32_t Relation(int32_t id, uint32_t c, uint32_t m)
    {
        return Inserer(SlotRelationCursusModule, id, [&](uint8_t* r) {
            auto* x = reinterpret_cast<TypeRelationCursusModule*>(r);
            x->Cursus = c;
            x->Module = m;
        });
    }
    static bool Vivant(TTableModele& t, uint32_t numero)
    {
        // The buffer takes its size from the table itself, since XiLire fills in a whole record
        // and the record types differ. Number 0 stands for no record and is answered false without
        // a read.
        std::vector<uint8_t> tampon(static_cast<std::size_t>(XiTailleEnregistrement(t.Handle())));
        return numero != 0 && XiLire(t.Handle(), numero, tampon.data());
    }
    static TypeApportMatiere LireApport(uint32_t numero)
    {
        // Starts from zeros, and the result of the read is not reported; use Vivant first when the
        // record may have been deleted.
        TypeApportMatiere a{};
        XiLire(TableApportMatiere().Handle(), numero, &a);
        return a;
    }
    static TypeRelationApportPeriode LireApportPeriode(uint32_t numero)
    {
        TypeRelationApportPeriode a{};
        XiLire(TableApportPeriode().Handle(), numero, &a);
        return a;
    }
    // Gives null when the table under that number is not a TNetXi.
    TNetXi* Reseau(TTableModele& t) const { return dynamic_cast<TNetXi*>(base->TableParNumero(t.NumeroTable())); }

    // Record numbers set by SetUp; 0 means not inserted, in line with Vivant.
    uint32_t aucun = 0, cours = 0, td = 0, option = 0, maths = 0, anglais = 0, cap = 0, bac = 0, hygiene = 0,
             gestion = 0, diplome = 0, groupeTD = 0, groupeOption = 0, professeur = 0, calendrier = 0;
};
