// The port tests' calls, made straight through the web service's table of
// operations (no HTTP): an operation's answer, its key or keys, the
// message of its refusal, and the texts refusals are made of. A fixture
// derives from AppelsSvcW<itself>; one that defines its own Appeler (a
// port to search, say) has every call go through it.
#pragma once

#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/RegistreTables.h"
#include "runtime/SysUtils.h"
#include "webservice/CadreOperations.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Records a fixture made in exclusive mode have identifier 0, which the
// data server never gives and no request may carry: before a test plays
// the client mode, each gets an identifier, as a written-back base would
// give it. Call it while still in exclusive mode.
inline void DonnerIdentifiantsLocaux()
{
    for (const TEnregistrementTable& rangee : RegistreTables()) {
        if (!rangee.Unite)
            continue;
        TTableModele& table = rangee.Unite();
        if (!table.Handle())
            continue;
        table.Parcourir(0, 0, nullptr, [&table] {
            (void)table.DonnerIdentifiantLocal();
            return false;
        });
    }
}

template <class Fixture>
class AppelsSvcW {
protected:
    using V = std::vector<uint32_t>;

    static ValeurSoap Appeler(const std::string& nom, ArgumentsSoap args)
    {
        const OperationSoap* op = TableOperationsSvcW().Chercher(nom);
        if (!op)
            throw std::runtime_error("pas d'operation " + nom);
        return op->Gestionnaire(args);
    }
    static uint32_t Cle(const std::string& nom, ArgumentsSoap args)
    {
        return std::get<uint32_t>(Fixture::Appeler(nom, std::move(args)));
    }
    static V Cles(const std::string& nom, ArgumentsSoap args) { return std::get<V>(Fixture::Appeler(nom, std::move(args))); }
    static bool Oui(const std::string& nom, ArgumentsSoap args)
    {
        return std::get<bool>(Fixture::Appeler(nom, std::move(args)));
    }
    static std::string Chaine(const std::string& nom, ArgumentsSoap args)
    {
        return std::get<std::string>(Fixture::Appeler(nom, std::move(args)));
    }
    // The message of the operation's refusal; "(accepte)" when it answered.
    static std::string Refus(const std::string& nom, ArgumentsSoap args)
    {
        try {
            Fixture::Appeler(nom, std::move(args));
        } catch (const ERemotableException& e) {
            return e.message();
        }
        return "(accepte)";
    }

    static std::string Texte(const std::string& cle, std::initializer_list<FormatArg> args = {})
    {
        return Format(TraduireCleTexte(cle), args);
    }
    // What follows the message of a change the model refused.
    static std::string Serveur() { return "\r\n" + TraduireCleTexte("SupSvcWImplementationsErreurServeur"); }
    // The composite of three templates (whole keys) listing `elements`.
    static std::string CompositeCles(const std::string& un, const std::string& deux, const std::string& trois,
                                     std::initializer_list<uint32_t> elements)
    {
        TypeChaineComposee c;
        InitialiserChaineComposeeCles(un, deux, trois, c);
        for (uint32_t e : elements)
            AjouterAChaineComposee(IntToStr(e), c);
        return ChaineComposeeEnTexte(c);
    }
    // The composite of a port's templates <prefixe><un><cause>,
    // <prefixe>Deux<entites><cause>s and <prefixe>Trois<entites><cause>s.
    static std::string CompositePort(const std::string& prefixe, const std::string& un, const std::string& entites,
                                     const std::string& cause, std::initializer_list<uint32_t> elements)
    {
        return CompositeCles(prefixe + un + cause, prefixe + "Deux" + entites + cause + "s",
                             prefixe + "Trois" + entites + cause + "s", elements);
    }

    // A user DUP (number 2, "Dupont") besides the supervisor.
    static void UtilisateurDupont()
    {
        TypeUtilisateur u;
        u.Numero = 2;
        u.Code = "DUP";
        u.Nom = "Dupont";
        ASSERT_TRUE(BaseUtilisateurs().InsererUtilisateur(u));
    }
    // The planning the tests work on: number 1, "Principal", port 49152.
    static void ProfilPrincipal()
    {
        TypeProfilServeur profil;
        profil.DefinirNumero(1);
        profil.DefinirNom("Principal");
        profil.DefinirPort("49152");
        ASSERT_TRUE(BaseUtilisateurs().InsererProfilServeur(profil));
    }
};
