// Fixture of the resource-relation, course-relation and label tests: a
// base of the current version with its tables created, the supervisor
// connected, and a few resources and courses inserted as the server's
// orders would bring them.
#pragma once

#include "BaseModeleEssai.h"
#include "HarnaisTable.h"
#include "../dataclient/Support.h"

#include "messaging/BaseUtilisateurs.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "model/tables/SupCours.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class RelationsTest : public BaseModeleEssai {
protected:
    // Resources: record number k has identifier k x 560.
    enum : uint32_t { Groupement = 1, Terminale, TD1, Salles, S101, Durand, Premiere, S102, Option1 };

    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        Ressource(GenreRegroupement, "G1", "Groupe 1", 0, 40);
        Ressource(GenreDiplome, "TLE", "Terminale", 25, 0);
        Ressource(GenreTD, "TD1", "TD anglais", 12, 0);
        Ressource(GenreSalle, "SCI", "Salles de sciences", 30, 0, 3);
        Ressource(GenreSalle, "S101", "Salle 101", 30, 0, 1);
        Ressource(GenreProfesseur, "DUR", "DURAND", 0, 0);
        Ressource(GenreDiplome, "PRE", "Premiere", 30, 0);
        Ressource(GenreSalle, "S102", "Salle 102", 24, 0, 1);
        Ressource(GenreOption, "OPT", "Option latin", 8, 0);
    }
    // A resource as the server's order brings it; its record number.
    static uint32_t Ressource(uint8_t genre, const std::string& code, const std::string& nom, int32_t saisi,
                              int32_t calcule, int32_t salles = 0)
    {
        TTableModele& t = TableRessource();
        t.Initialiser();
        TypeRessource& r = RessourceCourant();
        r.Identifiant = static_cast<int32_t>(t.Nombre() + 1) * TailleReseauRessource;
        r.Genre = genre;
        r.Code.Affecter(code);
        r.Nom.Affecter(nom);
        r.EffectifSaisi = saisi;
        r.EffectifCalcule = calcule;
        r.NumeroCreation = t.Nombre() + 1;
        if (genre == GenreSalle)
            r.ReferenceA = salles;
        EXPECT_TRUE(XiInserer(t.Handle()));
        return t.NumeroCourant();
    }
    static TypeRessource LaRessource(uint32_t numero)
    {
        TypeRessource r{};
        XiLire(TableRessource().Handle(), numero, &r);
        return r;
    }
    // A course of that identifier over `semaines` (mobile or not); its
    // record number.
    static uint32_t Cours(int32_t id, const TypeDomaineHebdomadaire& semaines, bool mobile = false)
    {
        TypeCours c{};
        InitialiserCours(c);
        c.Identifiant = id;
        c.Domaine = semaines;
        c.Mobile = mobile ? 1 : 0;
        CoursCourant() = c;
        EXPECT_TRUE(XiInserer(TableCours().Handle()));
        return TableCours().NumeroCourant();
    }
    // A course relation as the server's order brings it, of identifier `id`
    // (0: the next one of the table); its record number.
    static uint32_t RelationCours(uint32_t ressource, uint32_t cours, const TypeDomaineHebdomadaire& semaines,
                                  int32_t id = 0)
    {
        TTableModele& t = TableRelationCours();
        InitialiserRelationCours();
        TypeRelationCours& r = RelationCoursCourant();
        r.IdentifiantRelation = id != 0 ? id : static_cast<int32_t>(t.Nombre() + 1) * TailleReseauRelationCours;
        r.RessourceRelation = ressource;
        r.CoursRelation = cours;
        r.GenreRessourceRelation = LaRessource(ressource).Genre;
        r.SemainesRelation = semaines;
        EXPECT_TRUE(XiInserer(t.Handle()));
        return t.NumeroCourant();
    }
    // A resource relation (a holds b) as the server's order brings it; its
    // record number.
    static uint32_t RelationRessource(int32_t id, uint32_t a, uint32_t b)
    {
        TTableModele& t = TableRelationRessource();
        InitialiserRelationRessource();
        TypeRelationRessource& r = RelationRessourceCourant();
        const TypeRessource ra = LaRessource(a), rb = LaRessource(b);
        r.Identifiant = id;
        r.GenreA = ra.Genre;
        r.A = a;
        r.CodeA = ra.Code;
        r.NomA = ra.Nom;
        r.GenreB = rb.Genre;
        r.B = b;
        r.CodeB = rb.Code;
        r.NomB = rb.Nom;
        EXPECT_TRUE(XiInserer(t.Handle()));
        return t.NumeroCourant();
    }
};
