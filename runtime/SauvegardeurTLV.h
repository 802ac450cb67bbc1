// TSauvegardeurTLV: stores a TProprietes tree as a "TLVtlv" block and reads
// it back (byte format in docs/formats/tlv.md).
//
// Reading checks every count and size against the bytes left before
// anything is allocated, and bounds the nesting of trees, so that damaged
// or hostile input raises (EExceptionSauvegardeurTLV, EReadError for a
// block that ends early, or the tree's own errors for bad names) and never
// crashes. A failed read leaves the tree holding what was read before.
#pragma once

#include "runtime/Proprietes.h"
#include "runtime/Stream.h"

#include <cstddef>
#include <string>
#include <string_view>

QZ_DECLARE_EXCEPTION(EExceptionSauvegardeurTLV, Exception)

class TSauvegardeurTLV {
public:
    // Deepest nesting of trees a block may hold (the outer tree is level 1).
    static constexpr int kProfondeurMax = 64;

    // Appends the block of `arbre` to `sortie`; nothing for null. An empty
    // name or an unknown tag raises EExceptionSauvegardeurTLV; bytes already
    // appended stay.
    static void EcrireTLV(const TProprietes* arbre, std::string& sortie);
    // Empties `arbre` and reads one block from `entree` at `position`, which
    // moves past the bytes read (also when the read fails). Returns the
    // number of entries whose tag it did not know, nested blocks included.
    static int LireTLV(TProprietes& arbre, std::string_view entree, size_t& position);
    static int LireTLV(TProprietes& arbre, std::string_view entree);
    // The same on a stream, at its position.
    static void EcrireTLV(const TProprietes* arbre, Stream& flux);
    static int LireTLV(TProprietes& arbre, Stream& flux);
};
