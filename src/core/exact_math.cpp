#include "core/exact_math.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// Every function here is built from additions, multiplications and divisions of doubles,
// which IEEE arithmetic rounds alike on every processor (the build keeps a*b+c as two
// roundings). A value is carried as the sum of two doubles, about 106 bits, while it is
// worked out, and each function first tries a short way that is good to about 2^-63; only
// when that cannot tell which double is nearest does it take the long way, good to about
// 2^-100. The tests compare both with a multiple-precision library's correctly rounded
// results.
namespace quorvex::exact {
namespace {

// ---- two doubles as one number
struct Pair {
    double hi, lo;
};
constexpr Pair neg(Pair a) { return {-a.hi, -a.lo}; }
// a + b exactly, as the rounded sum and what the rounding lost.
inline Pair two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}
// The same when |a| >= |b| (or a is 0).
inline Pair quick_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}
// a * b exactly (Dekker): each factor cut in halves of 26 bits whose products are exact.
inline void halves(double a, double& h, double& l) {
    const double t = 134217729.0 * a;  // 2^27 + 1
    h = t - (t - a);
    l = a - h;
}
inline Pair two_product(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    halves(a, ah, al);
    halves(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}
inline Pair add(Pair a, Pair b) {
    Pair s = two_sum(a.hi, b.hi);
    const Pair t = two_sum(a.lo, b.lo);
    s = quick_sum(s.hi, s.lo + t.hi);
    return quick_sum(s.hi, s.lo + t.lo);
}
inline Pair mul(Pair a, Pair b) {
    Pair p = two_product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_sum(p.hi, p.lo);
}
inline Pair mul(Pair a, double b) {
    Pair p = two_product(a.hi, b);
    p.lo += a.lo * b;
    return quick_sum(p.hi, p.lo);
}
inline Pair div(Pair a, Pair b) {
    const double q1 = a.hi / b.hi;
    Pair r = add(a, neg(mul(b, q1)));
    const double q2 = r.hi / b.hi;
    r = add(r, neg(mul(b, q2)));
    const double q3 = r.hi / b.hi;
    return add(quick_sum(q1, q2), Pair{q3, 0});
}
// The nearest double to v, if moving v by up to `err` either way cannot change which it is.
inline bool nearest_is_sure(Pair v, double err, double& out) {
    const double up = v.hi + (v.lo + err);
    const double down = v.hi + (v.lo - err);
    if (up != down) return false;
    out = up;
    return true;
}
// The nearest whole number, half to even, for |v| < 2^51.
inline double whole(double v) {
    constexpr double shift = 0x1.8p52;
    return (v + shift) - shift;
}
inline bool is_nan(double v) { return v != v; }
inline bool is_infinite(double v) { return v - v != v - v && v == v; }

// The relative error bounds of the short and the long ways.
constexpr double short_error = 0x1p-62;
constexpr double long_error = 0x1p-98;

// ---- constants
constexpr Pair half_pi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr Pair pi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
// pi/2 as three pieces of 30 bits and a fourth double: k times a piece is exact for |k| < 2^23.
constexpr double pi_piece[4] = {0x1.921fb548p+0, -0x1.de973dc8p-31, -0x1.9d9cceb8p-62, -0x1.1fc8f8cbb5bf7p-93};
constexpr double cut_reduction_limit = 0x1.8p23;  // |x| below: k < 2^23

// sin and cos of j/64, j = 0 .. 52.
struct SinCos {
    Pair sin, cos;
};
constexpr SinCos sixty_fourths[] = {
    {{0x0p+0, 0x0p+0}, {0x1p+0, 0x0p+0}},
    {{0x1.fffaaaaeeeed5p-7, -0x1.2ab639a9f0776p-63}, {0x1.fff000155549fp-1, 0x1.28a28a03a5ef3p-55}},
    {{0x1.ffeaaaeeee86fp-6, -0x1.cd406fb224ae2p-60}, {0x1.ffc00155527d3p-1, -0x1.3b54492d89b5bp-55}},
    {{0x1.7fdc01032fba9p-5, -0x1.599bdf46e997ap-59}, {0x1.ff7006bfdf99fp-1, -0x1.8b3b560648d5fp-56}},
    {{0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59}, {0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55}},
    {{0x1.3facb12d1755bp-4, -0x1.921915299468bp-58}, {0x1.fe7034129ef6fp-1, -0x1.cbf4337c96f97p-57}},
    {{0x1.7f701032550e4p-4, 0x1.afc2d1800501ap-60}, {0x1.fdc06bf7e6b9bp-1, 0x1.31902b535f8dbp-55}},
    {{0x1.bf1b78568391dp-4, 0x1.e91841dea4cc8p-58}, {0x1.fcf0c800e99b1p-1, 0x1.ea3d786d186acp-57}},
    {{0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59}, {0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55}},
    {{0x1.1f0d3d7afceafp-3, -0x1.6ef95099769a5p-57}, {0x1.faf22263c4bd3p-1, -0x1.52ace133a2769p-58}},
    {{0x1.3eb312c5d66cbp-3, 0x1.47d666b66cb91p-57}, {0x1.f9c340a7cc428p-1, 0x1.c5b6b063b7462p-55}},
    {{0x1.5e44fcfa126f3p-3, -0x1.6f443063f89b6p-57}, {0x1.f874c2e1eecf6p-1, -0x1.c6514e1332b16p-55}},
    {{0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59}, {0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55}},
    {{0x1.9d252d0cec312p-3, 0x1.9c43d80b1137dp-58}, {0x1.f57948cff6797p-1, 0x1.e3a0d3e03b1d4p-57}},
    {{0x1.bc6f84edc6199p-3, 0x1.9c1a56a7b0cabp-57}, {0x1.f3cc7c3b3d16ep-1, -0x1.21a3ad28a3494p-57}},
    {{0x1.db9e15fb5a5dp-3, -0x1.32e20d6cc6fc2p-57}, {0x1.f20073086649fp-1, 0x1.b940416c1984bp-56}},
    {{0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57}, {0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55}},
    {{0x1.0cd00cef36436p-2, -0x1.9fb0a0c93e2b4p-56}, {0x1.ee0b1fbc0f11cp-1, -0x1.bfd2380bbc3b1p-59}},
    {{0x1.1c37d64c6b876p-2, 0x1.46076fe0dcff4p-56}, {0x1.ebe214f76efa8p-1, -0x1.02f9f12ba543ep-55}},
    {{0x1.2b8ddc43eb49fp-2, 0x1.1553899f2d807p-57}, {0x1.e99a4c3a7cd83p-1, -0x1.2264b1bc53ce8p-55}},
    {{0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63}, {0x1.e733ea0193d4p-1, -0x1.6428b3546ce13p-55}},
    {{0x1.4a00c9b0f3d2p-2, 0x1.823ba6bb08eadp-56}, {0x1.e4af14b2a449cp-1, -0x1.68ca02e8a6833p-55}},
    {{0x1.591bc9fa2f597p-2, 0x1.7c74bac3fe0cbp-57}, {0x1.e20bf49acd6c1p-1, -0x1.660aec7ef636bp-58}},
    {{0x1.682138a38d7f7p-2, -0x1.d889202444aadp-56}, {0x1.df4ab3ebd875ep-1, -0x1.e2d8a7e6736c4p-55}},
    {{0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57}, {0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58}},
    {{0x1.85e7a12826949p-2, 0x1.8a40e9b5facep-56}, {0x1.d96e82f71a9dcp-1, 0x1.ff61bd5d2039dp-55}},
    {{0x1.94a6be9f546c5p-2, -0x1.69ce13e683f58p-56}, {0x1.d653f073e404p-1, -0x1.76236434bec37p-55}},
    {{0x1.a34c91cc50ccap-2, -0x1.a310e3b50cecdp-58}, {0x1.d31bf8d8d7c06p-1, 0x1.e60dd3089cbddp-56}},
    {{0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56}, {0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55}},
    {{0x1.c048b17b140a3p-2, 0x1.19fe6757e9fa7p-57}, {0x1.cc54aa2b2972ep-1, 0x1.4ee162ba83a98p-57}},
    {{0x1.ce9d2e3d4a51fp-2, -0x1.2fc8a12dae298p-57}, {0x1.c8c5bf8ce1a84p-1, 0x1.ab3d1a1590123p-56}},
    {{0x1.dcd4c15329c9ap-2, 0x1.0d4c6e171fd9ap-56}, {0x1.c51a48b8b175ep-1, -0x1.1bbb43b9aa88p-57}},
    {{0x1.eaee8744b05fp-2, -0x1.789b43c9b027dp-58}, {0x1.c1528065b7d5p-1, -0x1.892111312e828p-55}},
    {{0x1.f8e99e76abc97p-2, 0x1.9d950af2d00a3p-58}, {0x1.bd6ea310294f5p-1, 0x1.31bbcc88c109dp-56}},
    {{0x1.0362939c69955p-1, -0x1.2d8cd78397b01p-55}, {0x1.b96eeef58840ep-1, 0x1.45a3cc78fadep-58}},
    {{0x1.0a4021e9e1001p-1, -0x1.6f643a13914f6p-55}, {0x1.b553a410c104ep-1, 0x1.8ff7947027a15p-58}},
    {{0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55}, {0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56}},
    {{0x1.17c8e5f2eedbp-1, 0x1.35e57102e2488p-57}, {0x1.accb526f69de5p-1, 0x1.8fb6a8dd6b6ccp-55}},
    {{0x1.1e7343236574cp-1, 0x1.22a3fa4f41d5ap-56}, {0x1.a85ed4373e02dp-1, 0x1.9be06385ec792p-57}},
    {{0x1.250bb93788bbbp-1, 0x1.ea3d02457bccep-56}, {0x1.a3d7d0352bdcfp-1, -0x1.68dbaeca19669p-55}},
    {{0x1.2b91dea88421ep-1, -0x1.fa371db216abp-55}, {0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55}},
    {{0x1.32054b148bc4fp-1, 0x1.f6b42095a135bp-55}, {0x1.9a7b5a36a6514p-1, 0x1.722cfcc9fa7a9p-55}},
    {{0x1.386597456282bp-1, -0x1.10fada93b07a8p-56}, {0x1.95a67e00cb1fdp-1, -0x1.0befda21f862dp-55}},
    {{0x1.3eb25d36cd53ap-1, -0x1.be570e1570fcp-58}, {0x1.90b84784ddaf7p-1, -0x1.0feb10ab93b87p-56}},
    {{0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55}, {0x1.8bb105a5dc9p-1, 0x1.863e03e9474c1p-55}},
    {{0x1.4b0fc46aab761p-1, 0x1.0da05738cc59cp-61}, {0x1.869108d77a6c6p-1, 0x1.338ffe2bfe9ddp-56}},
    {{0x1.511f9fd7b351cp-1, -0x1.5c0e861c48831p-55}, {0x1.8158a31916d5dp-1, -0x1.de8b90b8228dep-57}},
    {{0x1.571a6966d59b3p-1, 0x1.c843b4d0fb197p-58}, {0x1.7c0827f09e54fp-1, -0x1.c73d6d72aee68p-57}},
    {{0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55}, {0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57}},
    {{0x1.62cf49921ac79p-1, -0x1.edd9855b6241ap-55}, {0x1.712046fa77678p-1, 0x1.425b0a5029c81p-55}},
    {{0x1.6888a4e134b2fp-1, -0x1.6b7d37644d5e6p-55}, {0x1.6b898fa9efb5dp-1, 0x1.15ac786ccf4b2p-56}},
    {{0x1.6e2b77c40bde1p-1, -0x1.0e729857fad53p-56}, {0x1.65dc1fdeb8cbap-1, -0x1.97c1b47337c77p-58}},
    {{0x1.73b7680dea578p-1, -0x1.2248306dc12a2p-56}, {0x1.6018526f563dfp-1, 0x1.46ca5e0e432dp-55}},
};
// atan(j/64), j = 0 .. 64.
constexpr Pair arc_sixty_fourths[] = {
    {0x0p+0, 0x0p+0},
    {0x1.fff555bbb729bp-7, -0x1.220c39d4dff5p-61},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},
    {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},
    {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},
    {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},
    {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},
    {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},
    {0x1.614840309cfe2p-2, -0x1.a725715711fp-56},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},
    {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca504p-56},
    {0x1.c0db4c94ec9fp-2, -0x1.cc1ce70934c34p-56},
    {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},
    {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},
    {0x1.0657e94db30dp-1, -0x1.d5b495f6349e6p-56},
    {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},
    {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},
    {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644fp-56},
    {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},
    {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a95p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},
    {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},
    {0x1.78f6bbd5d315ep-1, 0x1.406a08980374p-55},
    {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},
    {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
// 1/n!, n = 0 .. 31.
constexpr Pair inverse_factorial[] = {
    {0x1p+0, 0x0p+0},
    {0x1p+0, 0x0p+0},
    {0x1p-1, 0x0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd1654p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
    {0x1.3932c5047d60ep-108, 0x1.832b7b530a627p-162},
    {0x1.434d2e783f5bcp-113, 0x1.0b87b91be9affp-167},
};
// 1/(2n+1), n = 0 .. 20.
constexpr Pair inverse_odd[] = {
    {0x1p+0, 0x0p+0},
    {0x1.5555555555555p-2, 0x1.5555555555555p-56},
    {0x1.999999999999ap-3, -0x1.999999999999ap-57},
    {0x1.2492492492492p-3, 0x1.2492492492492p-57},
    {0x1.c71c71c71c71cp-4, 0x1.c71c71c71c71cp-58},
    {0x1.745d1745d1746p-4, -0x1.745d1745d1746p-59},
    {0x1.3b13b13b13b14p-4, -0x1.3b13b13b13b14p-58},
    {0x1.1111111111111p-4, 0x1.1111111111111p-60},
    {0x1.e1e1e1e1e1e1ep-5, 0x1.e1e1e1e1e1e1ep-61},
    {0x1.af286bca1af28p-5, 0x1.af286bca1af28p-59},
    {0x1.8618618618618p-5, 0x1.8618618618618p-59},
    {0x1.642c8590b2164p-5, 0x1.642c8590b2164p-60},
    {0x1.47ae147ae147bp-5, -0x1.eb851eb851eb8p-61},
    {0x1.2f684bda12f68p-5, 0x1.2f684bda12f68p-59},
    {0x1.1a7b9611a7b96p-5, 0x1.1a7b9611a7b96p-61},
    {0x1.0842108421084p-5, 0x1.0842108421084p-60},
    {0x1.f07c1f07c1f08p-6, -0x1.f07c1f07c1f08p-61},
    {0x1.d41d41d41d41dp-6, 0x1.075075075075p-60},
    {0x1.bacf914c1badp-6, -0x1.bacf914c1badp-60},
    {0x1.a41a41a41a41ap-6, 0x1.069069069069p-60},
    {0x1.8f9c18f9c18fap-6, -0x1.f3831f3831f38p-61},
};
// The bits of 2/pi after the point, 64 to a word, for angles too large to cut by pi_piece.
constexpr std::uint64_t two_over_pi_bits[] = {
    0xa2f9836e4e441529ull, 0xfc2757d1f534ddc0ull, 0xdb6295993c439041ull, 0xfe5163abdebbc561ull,
    0xb7246e3a424dd2e0ull, 0x06492eea09d1921cull, 0xfe1deb1cb129a73eull, 0xe88235f52ebb4484ull,
    0xe99c7026b45f7e41ull, 0x3991d639835339f4ull, 0x9c845f8bbdf9283bull, 0x1ff897ffde05980full,
    0xef2f118b5a0a6d1full, 0x6d367ecf27cb09b7ull, 0x4f463f669e5fea2dull, 0x7527bac7ebe5f17bull,
    0x3d0739f78a5292eaull, 0x6bfb5fb11f8d5d08ull, 0x56033046fc7b6babull, 0xf0cfbc209af4361dull,};

// ---- angles brought to [-pi/4, pi/4] and a quarter turn count
// A 128-bit whole number, which both compilers the game builds with have.
__extension__ typedef unsigned __int128 Wide;

struct Reduced {
    Pair r;
    unsigned quarter;  // turns of pi/2 taken off, modulo 4
};

// Bits [low, low + n) of a 320-bit number, most significant word first; n <= 64.
std::uint64_t bits_of(const std::uint64_t (&w)[5], int low, int n) {
    std::uint64_t out = 0;
    for (int b = n - 1; b >= 0; --b) {
        const int at = low + b;
        const std::uint64_t word = w[4 - at / 64];
        out = (out << 1) | ((word >> (at % 64)) & 1u);
    }
    return out;
}

// 2^e for e in [-1022, 1023], exactly.
double power_of_two(int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + e) << 52); }

// A 128-bit fraction (of 2^128) as two doubles: its leading 53 bits, then the next 53.
Pair fraction_of(Wide f) {
    if (f == 0) return {0, 0};
    int top = 127;
    while (((f >> top) & 1u) == 0) --top;
    const int cut = top - 52;
    const Wide high = cut >= 0 ? f >> cut : f << -cut;
    const double hi = static_cast<double>(static_cast<std::uint64_t>(high)) * power_of_two(cut - 128);
    double lo = 0;
    if (cut > 0) {
        const Wide rest = f & ((static_cast<Wide>(1) << cut) - 1);
        const int cut2 = cut > 53 ? cut - 53 : 0;
        lo = static_cast<double>(static_cast<std::uint64_t>(rest >> cut2)) * power_of_two(cut2 - 128);
    }
    return quick_sum(hi, lo);
}

// Payne and Hanek's reduction: x times 2/pi, of which only the last two bits of the whole
// part and the fraction matter, from the few words of 2/pi that reach them.
Reduced reduce_far(double x) {
    const bool negative = x < 0;
    double a = negative ? -x : x;
    // a = m * 2^e with m a whole number of 53 bits.
    int e = 0;
    while (a >= 0x1p53) { a *= 0.5; ++e; }
    while (a < 0x1p52) { a *= 2; --e; }
    const auto m = static_cast<std::uint64_t>(a);
    // Words of 2/pi whose every bit, times m * 2^e, is a multiple of 4 add nothing.
    const int skip = e > 66 ? (e - 2) / 64 : 0;
    const int s = e - 64 * skip;  // x * 2/pi = m * 2^s * 0.(words skip ..)
    std::uint64_t p[5] = {0, 0, 0, 0, 0};  // m * four words, most significant first
    Wide carry = 0;
    for (int k = 3; k >= 0; --k) {
        const Wide t = static_cast<Wide>(m) * two_over_pi_bits[skip + k] + carry;
        p[k + 1] = static_cast<std::uint64_t>(t);
        carry = t >> 64;
    }
    p[0] = static_cast<std::uint64_t>(carry);
    const int point = 256 - s;  // the bit of weight 1
    unsigned quarter = static_cast<unsigned>(bits_of(p, point, 2));
    Wide f = (static_cast<Wide>(bits_of(p, point - 64, 64)) << 64) | bits_of(p, point - 128, 64);
    bool below = false;
    if ((f >> 127) != 0) {  // past a half: count the next quarter and go back from it
        quarter += 1;
        f = -f;
        below = true;
    }
    Pair r = mul(fraction_of(f), half_pi);
    if (below) r = neg(r);
    if (negative) {
        r = neg(r);
        quarter = 0u - quarter;
    }
    return {r, quarter & 3u};
}

Reduced reduce(double x) {
    if (std::fabs(x) <= 0x1.921fb54442d18p-1) return {{x, 0}, 0};
    if (std::fabs(x) >= cut_reduction_limit) return reduce_far(x);
    const double k = whole(x * two_over_pi);
    // Each product is exact, and x - k * piece[0] is too (the two are within a factor of 2).
    const double s = x - k * pi_piece[0];
    Pair r = two_sum(s, -k * pi_piece[1]);
    r = add(r, Pair{-k * pi_piece[2], 0});
    r = add(r, neg(two_product(k, pi_piece[3])));
    return {r, static_cast<unsigned>(static_cast<std::int64_t>(k)) & 3u};
}

// ---- sine and cosine near 0, |r| <= pi/4 and a little
// The short way: r = j/64 + t with |t| <= 1/128, from the table and short series in t.
struct Near {
    Pair t;
    double t2;
    double sin_tail;   // sin t - t
    double cos_less_1;  // cos t - 1
    const SinCos* at;
};
Near near_of(Pair r) {
    Near n{};
    const double j = whole(r.hi * 64);
    n.at = &sixty_fourths[static_cast<int>(j)];
    n.t = two_sum(r.hi - j / 64, r.lo);  // the difference is exact
    const double t = n.t.hi, t2 = t * t;
    n.t2 = t2;
    n.sin_tail = t * t2 * (-0x1.5555555555555p-3 + t2 * (0x1.1111111111111p-7 + t2 * (-0x1.a01a01a01a01ap-13 + t2 * 0x1.71de3a556c734p-19)));
    n.cos_less_1 = -t * n.t.lo + t2 * (-0.5 + t2 * (0x1.5555555555555p-5 + t2 * (-0x1.6c16c16c16c17p-10 + t2 * 0x1.a01a01a01a01ap-16)));
    return n;
}
// sin(j/64 + t) = S cos t + C sin t, for r >= 0.
Pair sin_short(const Near& n) {
    const Pair& S = n.at->sin;
    const Pair& C = n.at->cos;
    const Pair p = two_product(C.hi, n.t.hi);
    const double small = S.lo + S.hi * n.cos_less_1 + C.hi * (n.t.lo + n.sin_tail) + C.lo * n.t.hi + p.lo;
    const Pair head = two_sum(S.hi, p.hi);
    return quick_sum(head.hi, head.lo + small);
}
// cos(j/64 + t) = C cos t - S sin t.
Pair cos_short(const Near& n) {
    const Pair& S = n.at->sin;
    const Pair& C = n.at->cos;
    const Pair p = two_product(S.hi, n.t.hi);
    const double small = C.lo + C.hi * n.cos_less_1 - S.hi * (n.t.lo + n.sin_tail) - S.lo * n.t.hi - p.lo;
    const Pair head = two_sum(C.hi, -p.hi);
    return quick_sum(head.hi, head.lo + small);
}
// The long way: the Taylor series in r, to the 29th power, all in pairs. With s = -r^2 every
// coefficient is positive: sin r = r (1/1! + s/3! + s^2/5! + ...), cos r = 1/0! + s/2! + ...
Pair series_in_square(Pair s, int top) {
    Pair acc = inverse_factorial[top];
    for (int n = top - 2; n >= 0; n -= 2) acc = add(inverse_factorial[n], mul(acc, s));
    return acc;
}
Pair sin_long(Pair r) { return mul(series_in_square(neg(mul(r, r)), 29), r); }
Pair cos_long(Pair r) { return series_in_square(neg(mul(r, r)), 30); }

enum class Trig { sin, cos };
// sin or cos of x: which of the two near 0, and its sign, follow the quarter turns.
double sin_or_cos(double x, Trig f) {
    if (is_nan(x) || is_infinite(x)) return x - x;
    // Below 2^-27 the series' second term is under half a unit in the last place.
    if (std::fabs(x) < 0x1p-27) return f == Trig::sin ? x : 1.0;
    const Reduced red = reduce(x);
    const unsigned q = (red.quarter + (f == Trig::cos ? 1u : 0u)) & 3u;
    // sin(r + q pi/2): sin r, cos r, -sin r, -cos r.
    const bool use_cos = (q & 1u) != 0;
    bool negative = (q & 2u) != 0;
    Pair r = red.r;
    if (r.hi < 0) {
        r = neg(r);
        if (!use_cos) negative = !negative;  // sin is odd, cos even
    }
    const Near n = near_of(r);
    const Pair v = use_cos ? cos_short(n) : sin_short(n);
    double out;
    if (!nearest_is_sure(v, std::fabs(v.hi) * short_error, out)) {
        const Pair w = use_cos ? cos_long(r) : sin_long(r);
        out = w.hi + w.lo;
    }
    return negative ? -out : out;
}

// ---- arc tangent of t in [0, 1], as a pair
// atan t = atan(j/64) + atan(u), u = (t - j/64) / (1 + t j/64), |u| <= 1/128.
struct ArcNear {
    Pair u;
    const Pair* at;
};
ArcNear arc_near_of(Pair t) {
    const double j = whole(t.hi * 64);
    const double c = j / 64;
    const Pair num = two_sum(t.hi - c, t.lo);  // the difference is exact
    const Pair p = two_product(t.hi, c);
    Pair den = two_sum(1.0, p.hi);
    den = quick_sum(den.hi, den.lo + (p.lo + t.lo * c));
    // The quotient to about 2^-100: its remainder, worked out exactly, divided once more.
    const double q = num.hi / den.hi;
    const Pair qd = two_product(q, den.hi);
    const double rest = ((num.hi - qd.hi) - qd.lo + num.lo - q * den.lo) / den.hi;
    return {quick_sum(q, rest), &arc_sixty_fourths[static_cast<int>(j)]};
}
Pair atan_short(const ArcNear& a) {
    const double u = a.u.hi, u2 = u * u;
    const double tail = u * u2 * (-0x1.5555555555555p-2 + u2 * (0x1.999999999999ap-3 + u2 * (-0x1.2492492492492p-3 + u2 * 0x1.c71c71c71c71cp-4)));
    const Pair head = two_sum(a.at->hi, u);
    return quick_sum(head.hi, head.lo + (a.at->lo + a.u.lo + tail));
}
// atan u = u (1 - u^2/3 + u^4/5 - ...), to the 19th power.
Pair atan_long(const ArcNear& a) {
    const Pair s = neg(mul(a.u, a.u));
    Pair acc = inverse_odd[9];
    for (int n = 8; n >= 0; --n) acc = add(inverse_odd[n], mul(acc, s));
    return add(*a.at, mul(acc, a.u));
}

}  // namespace

double sin(double x) { return sin_or_cos(x, Trig::sin); }
double cos(double x) { return sin_or_cos(x, Trig::cos); }

double tan(double x) {
    if (is_nan(x) || is_infinite(x)) return x - x;
    if (std::fabs(x) < 0x1p-27) return x;
    const Reduced red = reduce(x);
    const Pair s = sin_long(red.r), c = cos_long(red.r);
    // tan(r + pi/2) = -cos r / sin r.
    const Pair v = (red.quarter & 1u) != 0 ? neg(div(c, s)) : div(s, c);
    return v.hi + v.lo;
}

double atan2(double y, double x) {
    if (is_nan(x) || is_nan(y)) return x + y;
    const bool y_negative = y < 0 || (y == 0 && 1 / y < 0);
    const bool x_negative = x < 0 || (x == 0 && 1 / x < 0);
    auto signed_y = [y_negative](double v) { return y_negative ? -v : v; };
    constexpr double quarter_turn = 0x1.921fb54442d18p+0, half_turn = 0x1.921fb54442d18p+1;
    if (y == 0) return x_negative ? signed_y(half_turn) : y;
    if (x == 0) return signed_y(quarter_turn);
    if (is_infinite(x)) {
        if (is_infinite(y)) return signed_y(x_negative ? 0x1.2d97c7f3321d2p+1 : 0x1.921fb54442d18p-1);
        return x_negative ? signed_y(half_turn) : signed_y(0.0);
    }
    if (is_infinite(y)) return signed_y(quarter_turn);
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool steep = ay > ax;
    double big = steep ? ay : ax, little = steep ? ax : ay;
    if (little * 0x1p60 < big) {
        // t = little / big below 2^-60: atan t = t - t^3/3 rounds as t does, and the angle is
        // t (the division rounds it once, below 2^-1022 too), or a quarter or half turn.
        if (steep) return signed_y(quarter_turn);
        return signed_y(x_negative ? half_turn : little / big);
    }
    // Far from 1, scaled together by a power of two, which leaves both exact.
    if (big > 0x1p500) {
        big *= 0x1p-600;
        little *= 0x1p-600;
    } else if (big < 0x1p-500) {
        big *= 0x1p600;
        little *= 0x1p600;
    }
    // t = little / big as a pair: the remainder of the division is exact.
    const double th = little / big;
    const Pair p = two_product(th, big);
    const Pair t = quick_sum(th, ((little - p.hi) - p.lo) / big);
    const ArcNear a = arc_near_of(t);
    auto placed = [&](Pair v) {  // from the first octant to the quadrant of (x, y), magnitude only
        if (steep) v = add(half_pi, neg(v));
        if (x_negative) v = add(pi, neg(v));
        return v;
    };
    const Pair v = placed(atan_short(a));
    double out;
    if (!nearest_is_sure(v, std::fabs(v.hi) * short_error, out)) {
        const Pair w = placed(atan_long(a));
        out = w.hi + w.lo;
    }
    return signed_y(out);
}

double hypot(double x, double y) {
    double ax = std::fabs(x), ay = std::fabs(y);
    if (is_infinite(ax) || is_infinite(ay)) return std::numeric_limits<double>::infinity();  // even beside a NaN
    if (is_nan(ax) || is_nan(ay)) return ax + ay;
    if (ay > ax) {
        const double t = ax;
        ax = ay;
        ay = t;
    }
    // A leg under 2^-54 of the other adds less than half a unit in the last place.
    if (ax * 0x1p-54 >= ay) return ax;
    // Huge or tiny legs, brought near 1 together by a power of two, which leaves both exact.
    double scale = 1;
    if (ax > 0x1p511) {
        ax *= 0x1p-600;
        ay *= 0x1p-600;
        scale = 0x1p600;
    } else if (ay < 0x1p-459) {
        ax *= 0x1p700;
        ay *= 0x1p700;
        scale = 0x1p-700;
    }
    // The square root of the exact sum of squares, corrected by what its square misses.
    const Pair sum = add(two_product(ax, ax), two_product(ay, ay));
    const double h = std::sqrt(sum.hi);
    const Pair square = two_product(h, h);
    const double miss = ((sum.hi - square.hi) - square.lo) + sum.lo;
    return (h + miss / (2 * h)) * scale;
}

double pow10(int n) {
    // Up to 10^22 every power of ten is a double exactly.
    static constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (n >= 0 && n <= 22) return exact[n];
    if (n < 0 && n >= -22) return 1 / exact[-n];
    // Beyond, no game number goes: repeated products, the same on every machine.
    double v = 1;
    const double f = n > 0 ? 10.0 : 0.1;
    for (int k = 0; k < (n > 0 ? n : -n); ++k) v *= f;
    return v;
}

}  // namespace quorvex::exact
