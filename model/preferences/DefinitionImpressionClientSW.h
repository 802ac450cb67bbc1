// The print and e-mail options carried in each user's parameters, and the
// print definition that holds them.
//
// In the current layout they travel in the user-parameter stream as one
// TLV block (runtime/SauvegardeurTLV.h):
//
//   PropsImpression
//     PropsImpressionCommunes
//       OptionsEmail
//         EmailsDestinataires
//           No0 { Nom, Email }  No1 { ... } ...
//         ContenuMailCommun
//           ListeEtudiant { Objet, Contenu }  ListeEnseignant { ... }
//           FicheCours { ... }
//       RemonterExceptions, ParametresPlanningPerdus     Booleans
//       ImpCoursDeRessource { ChoixRessourceCours { 0 .. 9 } }  Booleans
//       AlerteImpression { Declencher (Boolean), Limite (integer) }
//       Repertoire (text), OptimiserBloc (Boolean)
//     <one group per property entry that has a tree>
//
// Tree entries stand in the text order of their names without regard to
// case, so recipients come back as No0, No1, No10, No11, No2 ...
//
// Streams of versions 4.0.99 to before 5.0.99 hold four TLV blocks (five
// from 5.0.0 build 3) in a former layout; older streams hold none and
// former print blocks in other places of the stream, which
// TLectureOldImpression reads and drops. The version compared is that of
// the user-parameter stream being read (VersionParametresUtilisateur).
//
// Nothing in this program uses the options: they are read with a user's
// parameters and written back with them. Main thread only.
#pragma once

#include "runtime/DefinitionImpression.h"
#include "runtime/Proprietes.h"
#include "runtime/Stream.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The e-mail recipients: no empty address, no two equal addresses (letter
// case counts).
class TTableEmailDestinataires {
public:
    void Vider();
    bool ExisteEmail(const std::string& email) const;
    // False (nothing added) for an empty or known address.
    bool Ajouter(const std::string& nom, const std::string& email);
    int32_t Nombre() const { return static_cast<int32_t>(destinataires_.size()); }
    std::string Nom(int32_t i) const;
    std::string Email(int32_t i) const;
    // Adds the recipients of "EmailsDestinataires" of `arbre`, in the
    // tree's order (the table is not emptied first). An entry that is not a
    // group raises the tree's type error.
    void Lire(const TProprietes& arbre);
    // Replaces "EmailsDestinataires" of `arbre` by the recipients.
    void Ecrire(TProprietes& arbre) const;

private:
    std::vector<std::pair<std::string, std::string>> destinataires_;
};

class TOptionsEmailCommun {
public:
    TTableEmailDestinataires Destinataires;
    std::string ObjetListeEtudiant, ContenuListeEtudiant;
    std::string ObjetListeEnseignant, ContenuListeEnseignant;
    std::string ObjetFicheCours, ContenuFicheCours;

    // Each value is read when `arbre` holds it; a value of another type
    // raises the tree's type error.
    void Lire(const TProprietes& arbre);
    void Ecrire(TProprietes& arbre) const;
};

class TOptionsImpressionCommun {
public:
    TOptionsImpressionCommun();

    bool OptimiserBloc = false;
    TOptionsEmailCommun OptionsEmail;
    bool RemonterExceptions = false;
    bool ParametresPlanningPerdus = false;
    bool AlerteDeclencher = false;
    int32_t AlerteLimite = 100;
    // The program's data folder followed by "PDF".
    std::string Repertoire;

    // Index 0 to 9 (another index reads false and is not stored).
    bool ChoixRessourceCours(int32_t i) const;
    void SetChoixRessourceCours(int32_t i, bool v);

    // Reads the options `arbre` holds (see Lire of the e-mail options).
    void Lire(const TProprietes& arbre);
    // Adds them to `arbre`, which must not hold them yet.
    void Ecrire(TProprietes& arbre) const;

private:
    std::array<bool, 10> choix_;
};

// A print form; only the name of its property entry is used.
class TDefFormImpression {
public:
    std::string Entree;
};

class TDefinitionImpressionClientSW : public TDefinitionImpression {
    QZ_CLASSE(TDefinitionImpressionClientSW)
    TDefinitionImpressionClientSW();

    // Frees every property tree (the entries stay) and resets the common
    // options to their defaults.
    void Reinitialiser();
    // One TLV block of the current layout. False when anything raised.
    bool Ecrire(Stream& flux);
    // The layout of the user-parameter stream's version (see above).
    // False when a block could not be read or a value had another type;
    // the options read before keep their values.
    bool Lire(Stream& flux);

    TOptionsImpressionCommun& Options() { return *options_; }

    // The print forms and property entries, by name. Nothing in this
    // program registers any.
    std::vector<std::pair<std::string, std::unique_ptr<TDefFormImpression>>> Formulaires;
    std::vector<std::pair<std::string, std::unique_ptr<TProprietes>>> Entrees;

private:
    bool LireAncienFormat(Stream& flux);
    void Classer(int32_t bloc, int32_t cible, int32_t genre, std::unique_ptr<TProprietes> arbre);

    std::unique_ptr<TOptionsImpressionCommun> options_;
};

// The print definition whose options the user-parameter stream carries.
TDefinitionImpressionClientSW& DefinitionImpressionUtilisateur();

// The former print blocks of streams before 5.0.99, read and dropped; each
// reports a short read or an unexpected size by its result.
class TLectureOldImpression {
public:
    static bool LireAnciennesImpressions(Stream& flux);
    // A counted block of former texts: after a record that cannot be read
    // the stream is moved past the whole block.
    static bool LireAnciensTextes(Stream& flux);
    static bool LireAncienneOption(Stream& flux);
};
