#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "estimation/sampling_kernels.h"

namespace estimation {

// The generator is linear over GF(2): its 19937 bits of state advance by a fixed matrix whose
// characteristic polynomial p(t) has 135 terms. Advancing by J words is multiplying the state by
// t^J mod p(t), which a worker can compute and apply in about a millisecond for any J.
inline constexpr int kCharPolyDegree = 19937;
inline constexpr int kCharPolyTerms = 135;
// Derived from the generator's own output by Berlekamp-Massey (the engine tests re-derive it);
// ascending, the last is the degree.
inline constexpr std::array<std::uint16_t, kCharPolyTerms> kCharPolyExponents = {
    0,     1189,  1416,  1585,  1643,  1870,  2493,  2773,  3000,  3227,  3454,  3681,  3908,
    4135,  4362,  4753,  5661,  6337,  6569,  7129,  7477,  7525,  7583,  7752,  7979,  8206,
    9505,  9901,  9969,  10128, 10693, 10761, 10920, 11089, 11147, 11157, 11215, 11321, 11374,
    11384, 11485, 11611, 11712, 11717, 11838, 11881, 11944, 11997, 12277, 12335, 12393, 12504,
    12509, 12620, 12673, 12731, 12736, 12789, 12905, 12958, 12963, 13137, 13185, 13190, 13243,
    13301, 13412, 13528, 13533, 13639, 13697, 13760, 13813, 13866, 14093, 14151, 14209, 14320,
    14325, 14436, 14547, 14552, 14605, 14721, 14774, 14779, 14953, 15001, 15006, 15059, 15117,
    15228, 15344, 15349, 15455, 15513, 15576, 15629, 15682, 15909, 15967, 16025, 16136, 16141,
    16252, 16363, 16368, 16421, 16537, 16590, 16595, 16817, 16822, 16875, 16933, 17044, 17160,
    17271, 17329, 17445, 17498, 17725, 17783, 17841, 17952, 18068, 18179, 18237, 18406, 18633,
    18691, 18860, 19087, 19314, 19937};

inline constexpr int kJumpPolyWords = (kCharPolyDegree + 63) / 64;
using JumpPolynomial = std::array<std::uint64_t, kJumpPolyWords>;

// t^words mod p(t).
JumpPolynomial JumpPolynomialFor(std::uint64_t words);

// Room for one application of a jump: the words the block runs through on the way.
inline constexpr int kJumpSequenceWords = kCharPolyDegree + kStateWords;
struct JumpWorkspace {
  alignas(64) std::uint32_t sequence[kJumpSequenceWords + kStateWords];
};

// Advances the block (624 words, as mt holds them right after a regeneration or a seeding) by the
// jump's number of words, to the block that many words later. Words 1..623 of the result are
// exact; word 0 may differ from the true one in its low 31 bits, which no later word depends on,
// so a jumped block must be regenerated before any of its words is handed out.
void ApplyJump(const JumpPolynomial& jump, std::span<std::uint32_t, kStateWords> block,
               JumpWorkspace& workspace, const SamplingKernel& kernel);

}  // namespace estimation
