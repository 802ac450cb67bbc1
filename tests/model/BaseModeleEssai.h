// A whole base of the model for the tests of the table units: the current
// version, every table created empty, the supervisor connected (every
// right), the program's settings back to their defaults afterwards. A test
// inserts the records it needs as the server's would be.
#pragma once

#include "HarnaisTable.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRelationParenteCours.h"
#include "runtime/Octets.h"

#include "../dataclient/Support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class BaseModeleEssai : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        ParametresBase().SetEnApplication(false);
        BaseUtilisateurs().Vider();
        TypeUtilisateur u;
        u.Numero = 1;
        u.Code = CODE_SUPERVISEUR;
        u.Nom = "Superviseur";
        u.MotDePasse.AffecterEnClair(MotDePasseStocke(""));
        ASSERT_TRUE(BaseUtilisateurs().InsererUtilisateur(u));
        BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;
        DerniersIdentifiants.fill(0);
        base = std::make_unique<TSupNetBase>();
        base->ChangerVersion(Version(6, 0, 7));
        base->CreerTables();
    }
    void TearDown() override
    {
        base.reset();
        DerniersIdentifiants.fill(0);
        BaseUtilisateurs().Vider();
        InitialiserGrille();
        ParametresParDefaut();
        ParametresBase().SetEnApplication(true);
        nbtest::Environnement::TearDown();
    }

    // Inserts a record of identifier `id` into the table of `slot`, its
    // fields written by `remplir`; its record number.
    uint32_t Inserer(int32_t slot, int32_t id, const std::function<void(uint8_t*)>& remplir)
    {
        TTableModele* t = base->Unite(slot);
        t->Initialiser();
        auto* r = static_cast<uint8_t*>(t->Travail());
        remplir(r);
        PoserI32(r, id);
        EXPECT_TRUE(XiInserer(t->Handle())) << t->Nom() << " " << id;
        return t->NumeroCourant();
    }

    // A course of identifier 102 x its record number, described by `k`
    // (genre, etat, domaine, potentiel, semaines, mobile, placeVariable, and
    // place and duree when it has them); its record number.
    template <class Description>
    static uint32_t CoursDecrit(const Description& k)
    {
        TTableModele& t = TableCours();
        TypeCours& c = CoursCourant();
        InitialiserCours(c);
        c.Identifiant = static_cast<int32_t>(t.Nombre() + 1) * TailleReseauCours;
        c.GenreCours = k.genre;
        c.EtatPlacement = k.etat;
        c.Domaine = k.domaine;
        c.DomainePotentiel = k.potentiel;
        c.NombreSemaines = k.semaines;
        c.Mobile = k.mobile;
        c.PlaceVariable = k.placeVariable;
        if constexpr (requires { k.place; })
            c.Place = k.place;
        if constexpr (requires { k.duree; })
            c.Duree = k.duree;
        EXPECT_TRUE(XiInserer(t.Handle()));
        return t.NumeroCourant();
    }
    // Makes `fils` a child of `parent`.
    static void Lier(uint32_t parent, uint32_t fils)
    {
        TableRelationParente().Initialiser();
        RelationParenteCourant() = {static_cast<int32_t>(TableRelationParente().Nombre() + 1) * 8, parent, fils};
        ASSERT_TRUE(XiInserer(TableRelationParente().Handle()));
    }

    std::unique_ptr<TSupNetBase> base;
};
