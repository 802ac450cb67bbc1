// Helpers through which the table units reach the network layer: declaring a
// plain TNetXi in the current base, signalling a local change of the current
// record, and the identifier buffers that requests about several records
// carry (int32 count N, then N int32 identifiers, little-endian; a
// modification buffer is the caller's fixed data followed by one).
#pragma once

#include "dataclient/NetXi.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <vector>

// Creates a TNetXi of that name (file and table name; automatic numbering
// off) in the current base with the unit's procedures; returns its table
// number, or -1 without a current base.
int32_t DeclarerTableNetXi(TypeHandleXi* handle, int32_t tailleArticle, const std::string& nom,
                           TypeProceduresNetXi procedures);

// The current record of table `numeroTable` was created (0), modified (1) or
// is about to be deleted (2) by a local edit. Unknown tables are ignored.
void MarquerArticleModifie(uint8_t genre, int32_t numeroTable);
// A local edit that marks no record (a setting, a user parameter, made in
// exclusive mode): counted with the marked records.
void CompterModificationLocale();
// How many local edits were marked or counted since the start (every call
// above, known table or not): what changed locally, pushed orders aside.
uint64_t NombreArticlesModifiesLocalement();

// The identifiers (field 0) of the records of the set, in set order; numbers
// that name no live record are skipped; the current record is kept.
std::vector<uint8_t> ConstruireBufferIdentifiants(const TypeEnsembleTrie& numeros, TypeHandleXi handle);
// The fixed data, then the identifier buffer of the set.
std::vector<uint8_t> ConstruireBufferModification(TypeHandleXi handle, const void* donnees, int32_t taille,
                                                  const TypeEnsembleTrie& numeros);
// Appends to `numeros` (unsorted, in buffer order) the record numbers of the
// identifiers of the buffer found in table `numeroTable` of base 0. A buffer
// whose count does not match its size decodes to nothing and returns false.
bool DecoderBufferIdentifiants(const void* buffer, int32_t taille, int32_t numeroTable, TypeEnsembleTrie& numeros);

// Sorted set of record numbers collected by some units before they act.
struct TEnsemblePointeurs {
    std::vector<uint32_t> Valeurs; // capacity grows by 21 entries
    int32_t Nombre = 0;
    uint8_t Drapeau = 0;
};
void EnsemblePointeursVider(TEnsemblePointeurs& e);
// False when the value is already present.
bool EnsemblePointeursAjouter(TEnsemblePointeurs& e, uint32_t valeur);
// 0-based; a negative index counts from the end; out of range raises
// ERangeError.
uint32_t EnsemblePointeursElement(const TEnsemblePointeurs& e, int32_t indice);
