// Small hand-made bases for the placement rules: a grid of 5 days of 10
// places starting on Monday 2 September 2024, the resources of
// RelationsTest, courses placed where a test puts them, diagnostics
// created for the grid. The lunch break and site settings are put back
// afterwards.
#pragma once

#include "RelationsTest.h"

#include "model/placement/SupContraintes.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupDiagnostic.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/placement/SupValPlaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class ContraintesPlacement : public RelationsTest {
protected:
    using D = TypeDomaineHebdomadaire;

    void SetUp() override
    {
        RelationsTest::SetUp();
        PlacesParJour = 10;
        NbJours = 5;
        CalculerGrilleDerivee();
        ParametresBase().PremiereDate = EncodeDate(2024, 9, 2);
        demiPension_ = {ActivationDemiPension, DebutDemiPension, FinDemiPension, DureeServiceDemiPension,
                        GenresRessourcesDemiPension};
        ActivationDemiPension = false;
        CreerDiagnostics(static_cast<int32_t>(NbPlaces));
    }
    void TearDown() override
    {
        LibererDiagnostics();
        ActivationDemiPension = demiPension_.activation;
        DebutDemiPension = demiPension_.debut;
        FinDemiPension = demiPension_.fin;
        DureeServiceDemiPension = demiPension_.service;
        GenresRessourcesDemiPension = demiPension_.genres;
        DiagnosticsActifs = false;
        RelationsTest::TearDown();
    }

    static D Semaines(std::initializer_list<int32_t> semaines)
    {
        D d;
        for (int32_t s : semaines)
            d.Inclure(s);
        return d;
    }
    static D Annee() { return D::Intervalle(1, 52); }

    // A course of `duree` places over `semaines`, placed at `place` in
    // `etat` (unplaced: state 3 at the end of the grid); its record number.
    static uint32_t UnCours(int32_t id, int32_t duree, const D& semaines, int32_t place = -1, uint8_t etat = 2,
                            uint32_t matiere = 0, uint8_t genre = 2)
    {
        const uint32_t n = Cours(id, semaines);
        TypeCours& c = CoursCourant();
        c.DomainePotentiel = semaines;
        c.Duree = duree;
        c.GenreCours = genre;
        c.Matiere = matiere;
        c.Site = 0; // where its rooms are
        c.Place = place >= 0 ? place : static_cast<int32_t>(NbPlaces);
        c.EtatPlacement = place >= 0 ? etat : 3;
        EXPECT_TRUE(XiModifier(TableCours().Handle()));
        return n;
    }
    // A course of `ressource` (see UnCours) with its week count, related
    // over the whole year.
    static uint32_t CoursDe(uint32_t ressource, int32_t id, int32_t duree, const D& semaines, int32_t place = -1,
                            uint8_t etat = 2)
    {
        const uint32_t c = UnCours(id, duree, semaines, place, etat);
        Changer(c, [&](TypeCours& k) { k.NombreSemaines = TMethodesDomaine::NombreSemaines(semaines); });
        Relation(ressource, c);
        return c;
    }
    // Changes a course's record in the local table.
    static void Changer(uint32_t cours, const std::function<void(TypeCours&)>& f)
    {
        ASSERT_TRUE(TableCours().AllerA(cours));
        f(CoursCourant());
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
    }
    static TypeCours Lire(uint32_t cours)
    {
        TypeCours c{};
        EXPECT_TRUE(XiLire(TableCours().Handle(), cours, &c)) << cours;
        return c;
    }
    // Whether the course's record is still there.
    static bool Vivant(uint32_t cours)
    {
        TypeCours c{};
        return XiLire(TableCours().Handle(), cours, &c);
    }
    // The record numbers of a parent's children.
    static std::vector<uint32_t> Fils(uint32_t parent)
    {
        std::vector<uint32_t> f;
        EXPECT_TRUE(TableCours().AllerA(parent));
        ParcourirCoursFils(
            [&] {
                f.push_back(TableCours().NumeroCourant());
                return false;
            },
            false);
        return f;
    }
    // A course relation as the server's order brings it.
    static uint32_t Relation(uint32_t ressource, uint32_t cours, const D& semaines = D::Intervalle(1, 52))
    {
        return RelationCours(ressource, cours, semaines);
    }
    // A resource relation (a holds b) as the server's order brings it.
    static void Contient(uint32_t a, uint32_t b)
    {
        RelationRessource(static_cast<int32_t>(TableRelationRessource().Nombre() + 1) * 7, a, b);
    }
    // Takes a course out of the grid (state 3).
    static void Retirer(uint32_t cours)
    {
        ASSERT_TRUE(TableCours().AllerA(cours));
        CoursCourant().EtatPlacement = 3;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
    }
    // A subject with those maxima per day and per week (places).
    static uint32_t Matiere(int32_t id, const std::string& code, int32_t parJour, int32_t parSemaine = 0)
    {
        TableMatiere().Initialiser();
        TypeMatiere& m = MatiereCourant();
        m.Identifiant = id;
        m.Code.Affecter(code);
        m.Libelle.Affecter(code);
        m.MHJ = parJour;
        m.MHH = parSemaine;
        m.Numero = static_cast<uint32_t>(id);
        EXPECT_TRUE(XiInserer(TableMatiere().Handle()));
        return TableMatiere().NumeroCourant();
    }
    static void ModifierRessource(uint32_t ressource, const std::function<void(TypeRessource&)>& f)
    {
        ASSERT_TRUE(TableRessource().AllerA(ressource));
        f(RessourceCourant());
        ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    }

    // Runs the rules for course `cours` over `semaines`; the resources walked.
    static int32_t Calculer(uint32_t cours, const D& semaines = D::Intervalle(1, 52), bool diagnostics = false,
                            bool ignorerFeries = false)
    {
        EXPECT_TRUE(TableCours().AllerA(cours));
        return CalculerValPlaces(semaines, diagnostics, false, TypeParametresPlacement{}, 0, ignorerFeries, false);
    }
    static D Interdites(int32_t place) { return ValPlaces().Interdites(place); }
    static bool Interdite(int32_t place, int32_t semaine) { return Interdites(place).Contient(semaine); }
    // The reasons the diagnostics hold at a place for a week (bit k: code k).
    static uint32_t Raisons(int32_t place, int32_t semaine)
    {
        return Diagnostics()->Raisons(place, Semaines({semaine}));
    }

private:
    struct {
        bool activation;
        uint32_t debut, fin, service;
        uint8_t genres;
    } demiPension_{};
};
