// Web publication settings (".PSI", slot 38): a tree of named, typed
// parameters, one record per node. A node is named by its key (parent
// number, name, index), unique without regard to case; children refer to
// their parent by its node number (0 for the top level). Nothing in this
// program reads the values: the table is kept complete and current.
//
// Local record (564 bytes): identifier, number, parent, name string[30],
// kind, index, value string[255], default value string[255], published,
// modified. Indexes: 1 number (unique), 2 identifier, 3 parent + name +
// index (unique, names without regard to case), 4 parent, 5 parent + name.
//
// Network record (560 bytes, every version): 0 number, 4 parent, 8 name
// string[30], 40 index, 44 value string[255], 300 default value
// string[255], 556 kind, 557 published, 558 modified; bytes 39 and 559 and
// the bytes after a string's last character are written as zeros.
//
// Node numbers: DerniersIdentifiants[38] holds the highest one known; every
// node read raises it, a node created locally takes it + 1 (given back when
// the creation is refused).
//
// Kinds and the text of their values: 0 group (empty), 1 integer
// (decimal), 2 Boolean ("vrai"/"faux"), 3 text, 4 colour ("#RRGGBB"), 8
// weeks (52 characters "1"/"0", week 1 first), 9 dictionary key.
//
// The defaults (CreerPublicationsSurInternetParDefaut) run after each load
// of the table's file unless the base holds state 5: outside exclusive mode
// one request without data; in exclusive mode the default tree is written
// node by node (a node a user changed keeps its value and published flag)
// and every node the tree no longer names is deleted.
//
// Main thread only. The tree operations save the table's position and
// restore it before they return.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/Domaine.h"

#include <cstdint>
#include <functional>
#include <string>

struct TypePublicationSurInternet {
    int32_t Identifiant;
    uint32_t Numero;
    uint32_t Parent;
    TypeChaineCourte<30> Nom;
    uint8_t Genre;
    uint32_t Indice;
    TypeChaineCourte<255> Valeur;
    TypeChaineCourte<255> ValeurDefaut;
    uint8_t Publie;
    uint8_t Modifie;
};
static_assert(sizeof(TypePublicationSurInternet) == 564);

inline constexpr int32_t SlotPublicationSurInternet = 38;
inline constexpr int32_t TailleReseauPublicationSurInternet = 560;
inline constexpr int32_t TailleRequetePublicationSurInternet = 556;
inline constexpr int32_t IndiceDernierePublication = 38; // in DerniersIdentifiants

// Kinds of node.
inline constexpr uint8_t GenrePublicationNoeud = 0;
inline constexpr uint8_t GenrePublicationEntier = 1;
inline constexpr uint8_t GenrePublicationBooleen = 2;
inline constexpr uint8_t GenrePublicationTexte = 3;
inline constexpr uint8_t GenrePublicationCouleur = 4;
inline constexpr uint8_t GenrePublicationDomaine = 8;
inline constexpr uint8_t GenrePublicationCle = 9;

// TablePublicationSurInternet, DefinitionPublicationSurInternet,
// CreerTablePublicationSurInternet, LibererTablePublicationSurInternet,
// EmpilerPublicationSurInternet, DepilerPublicationSurInternet (a position
// stack of the unit's own), PublicationSurInternetCourant (the work record),
// IdentifiantPublicationSurInternet (model/frame/UniteTable.h).
// SelectionnerPublicationSurInternet searches the identifier index; when
// nothing is found the table stays where the search stopped.
QZ_UNITE_TABLE(PublicationSurInternet, TypePublicationSurInternet)

// Zeroes the work record.
void InitialiserPublicationSurInternet();
// Creates a node (name cut to 30 characters; the default value is the
// value). Outside exclusive mode the 556-byte request goes to the server
// and the answered identifier is selected; the result is the request's. In
// exclusive mode the node takes the next number and is inserted; a key
// already taken refuses it and gives the number back. The new node is
// current.
[[nodiscard]] bool CreerPublicationSurInternet(uint32_t parent, const std::string& nom, uint32_t indice,
                                               const std::string& valeur, uint8_t genre, uint8_t publie,
                                               uint8_t modifie);
// Changes the value of the current node. False, with nothing sent, when the
// value and the modified flag are those held. Outside exclusive mode only
// the value travels; in exclusive mode a modified flag of 0 also makes the
// value the default value.
[[nodiscard]] bool ModifierValeurPublicationSurInternet(const std::string& valeur, uint8_t modifie);
// Changes the published flag of the current node; false, with nothing
// sent, when it is the one held (the modified flag is not compared).
[[nodiscard]] bool ModifierPubliePublicationSurInternet(uint8_t publie, uint8_t modifie);
// Deletes the current node (its children stay).
[[nodiscard]] bool SupprimerPublicationSurInternet();
// Walks every node in record-number order; the next node is fetched before
// the routine runs, so the routine may delete the current one. True when
// the routine stopped the walk. The position is restored.
bool ParcourirPublicationsSurInternet(const std::function<bool()>& routine);
// The defaults (see above). Returns 0.
[[nodiscard]] int32_t CreerPublicationsSurInternetParDefaut();
// Deletes every node that the last exclusive-mode run of the defaults did
// not name.
void SupprimerPublicationsSurInternetInutilisees();

// ---- The tree -------------------------------------------------------------------
// Nodes are addressed by parent number, name (cut to 30 characters,
// compared byte for byte) and index, and found only with the kind given.
// With an empty name and index 0 the node is the one numbered `parent`.

// Writes one default: a node found and not changed by a user takes the
// published flag and the value (and so the default value); a key that no
// node holds is created; a node holding the key with another kind, or a
// name differing in case only, is left alone and not marked as used.
void DefinirParametrePublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                                 uint8_t genre, const std::string& valeur);
// Writes a group and returns its number (0 when it cannot be had).
[[nodiscard]] uint32_t DefinirNoeudPublication(uint32_t parent, const std::string& nom, uint32_t indice,
                                               uint8_t publie);
void DefinirEntierPublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                              int32_t valeur);
void DefinirBooleenPublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                               bool valeur);
void DefinirTextePublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                             const std::string& valeur);
void DefinirCouleurPublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                               int32_t couleur);
void DefinirDomainePublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                               const TypeDomaineHebdomadaire& semaines);
void DefinirClePublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                           const std::string& cle);
// The number of the group holding exactly that key; 0 when there is none
// or the node is no group. With an empty name and index 0: `parent` when a
// node has that number, else 0.
uint32_t NumeroNoeudPublication(uint32_t parent, const std::string& nom, uint32_t indice);
// The value of a node; empty when there is none.
std::string LireParametrePublication(uint8_t genre, uint32_t parent, const std::string& nom, uint32_t indice);
int32_t LireEntierPublication(uint32_t parent, const std::string& nom, uint32_t indice);
// Changes a value as a user does: the node counts as changed from then on
// and the defaults leave it alone. An empty value is refused unless the
// kind is text; false when the node is missing or holds that value.
[[nodiscard]] bool ModifierParametrePublication(const std::string& valeur, uint8_t genre, uint32_t parent,
                                                const std::string& nom, uint32_t indice);
[[nodiscard]] bool ModifierEntierPublication(int32_t valeur, uint32_t parent, const std::string& nom, uint32_t indice);
// The page name of a group ("PageAccueil", "Espace" 0 to 2,
// "PlanningGeneral", "Ressource" 0 to 3; names compared exactly); any
// other name or kind leaves `page` as it was.
void NomPagePublication(const std::string& groupe, uint8_t genre, std::string& page);

// Windows colour 0x00BBGGRR -> "#RRGGBB".
class TMethodesConversionGraphique {
public:
    static std::string CouleurEnChaineHTML(int32_t couleur);
};
