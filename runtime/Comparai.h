// Comparison routines with the signature of the key comparators of the Xi
// sorted indexes: two field addresses and a parameter (the field's length in
// bytes where it matters). Every comparator returns only -1, 0 or 1, which the
// index searches need to keep their order.
//
// Also two iteration callbacks.
#pragma once

#include <cstdint>

// Comparator of two fields: -1 when the first orders before, 0 equal, 1 after.
using TypeFonctionComparaison = int32_t (*)(const void* a, const void* b, int32_t parametre);

// Two blocks of `taille` bytes, byte by byte, unsigned; 0 for taille 0.
int32_t ComparerBlocs(const void* a, const void* b, int32_t taille);
// Two short strings (length byte, then characters, Windows-1252) by the
// program's collation, string sort, case ignored (runtime/Collation.h). The
// parameter is the field's declared size (length byte included); when it is
// positive, a length byte beyond it is read as size - 1.
int32_t ComparerChainesCourtes(const void* a, const void* b, int32_t taille);
// Two bytes, ascending / descending.
int32_t ComparerOctets(const void* a, const void* b, int32_t = 0);
int32_t ComparerOctetsInverse(const void* a, const void* b, int32_t = 0);
// Two unsigned 32-bit values.
int32_t ComparerCardinaux(const void* a, const void* b, int32_t = 0);
// Two blocks of `taille` bytes (a multiple of 4) as unsigned 32-bit words in
// order: the first differing word decides.
int32_t ComparerBlocsCardinaux(const void* a, const void* b, int32_t taille);
// Two signed 32-bit values (the two routines are interchangeable).
int32_t ComparerEntiers(const void* a, const void* b, int32_t = 0);
int32_t ComparerEntiers32(const void* a, const void* b, int32_t = 0);
// Two blocks of `taille` bytes (a multiple of 8) as Doubles in order, each
// pair by the tolerant comparison (ComparerReelsTolerant); the first non-zero
// pair decides. ComparerReels is the same routine.
int32_t ComparerBlocsReels(const void* a, const void* b, int32_t taille);
int32_t ComparerReels(const void* a, const void* b, int32_t taille);

// Tolerant comparison of two Doubles: equal when they differ by at most
// max(min(|a|, |b|) x 1e-12, 1e-12); a NaN equals anything; infinities of the
// same sign are equal, +inf against -inf too.
int32_t ComparerReelsTolerant(double a, double b);

// Iteration callbacks: accept everything; count the calls in the Integer that
// `compteur` points to and go on (0).
bool ToujoursVrai(void* argument);
int32_t CompterAppel(void* compteur);
