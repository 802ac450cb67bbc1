// Course memos (".MCR", slot 26): the free text a course may carry. A
// course points to its memo by record number in memory and by memo number
// on the network.
//
// Record (264 bytes, the same in memory and on the network): identifier
// (written 0 on the network), memo number (unsigned, unique), text
// string[255]. Indexes: 1 memo number (unique), 2 identifier, 3 text
// (without regard to case, not unique).
//
// Memo numbers: the highest one seen is kept with the base's last numbers
// (DerniersIdentifiants[24], model/SupNetBase.h); every memo read raises it,
// a memo created locally takes it + 1.
//
// Requests (family 0x8027): creation 0x80270001 with the text as string[255]
// (256 bytes) and no answer; change 0x80270002 with the text, the current
// memo's identifier as parameter; deletion 0x80270003 with the current
// memo's number as parameter and no data.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <string>

struct TypeMemo {
    int32_t IdentifiantMemo;
    uint32_t NumeroMemo;
    TypeChaineCourte<255> TexteMemo;
};
static_assert(sizeof(TypeMemo) == 264);

inline constexpr int32_t SlotMemo = 26;
inline constexpr int32_t TailleReseauMemo = 264;
inline constexpr int32_t IndiceDernierMemo = 24; // in DerniersIdentifiants

// TableMemos, DefinitionMemos, CreerTableMemos, LibererTableMemos,
// EmpilerMemos, DepilerMemos, SelectionnerMemos (by identifier), MemosCourant
// (the work record), IdentifiantMemos (model/frame/UniteTable.h). The table keeps
// a position stack of its own.
QZ_UNITE_TABLE(Memos, TypeMemo)

inline void EmpilerMemo() { EmpilerMemos(); }
inline void DepilerMemo() { DepilerMemos(); }
// Makes current the memo of that number; otherwise the record current
// before stays current.
bool SelectionnerMemo(uint32_t numero);
bool SelectionnerMemoParIdentifiant(int32_t identifiant);
// Zeroes the work record.
void InitialiserMemo();
// The highest memo number seen.
uint32_t DernierNumeroMemo();
// Outside exclusive mode the server is asked (no data); nothing locally.
void ValeursParDefautMemos();
// Outside exclusive mode sends the text and waits for the memo as a pushed
// order (the result is the request's, no memo becomes current); in
// exclusive mode inserts a memo numbered last + 1, which becomes current.
[[nodiscard]] bool CreerMemo(const std::string& texte);
// Changes the current memo's text (false when there is no current memo).
[[nodiscard]] bool ModifierMemo(const std::string& texte);
// Deletes the current memo (false when there is no current memo).
[[nodiscard]] bool SupprimerMemo();
// Deletes record `numero`; the position is kept. False when it is not a
// live record.
[[nodiscard]] bool SupprimerMemoParNumeroArticle(uint32_t numero);
// Text of the memo of a record number; empty when not a live record.
std::string TexteMemo(uint32_t numero);
