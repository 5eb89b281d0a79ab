#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace Tamb {

// ISO 639 languages known to the localization. The member order is part of
// the bundle format's contract (menus list languages by it), so new members
// go nowhere but the end.
enum class TLanguageISO639 : std::uint8_t {
    ISO_xx, ISO_aa, ISO_af, ISO_ak, ISO_an, ISO_as, ISO_av, ISO_ae, ISO_ay, ISO_az,
    ISO_ba, ISO_bm, ISO_bi, ISO_bo, ISO_br, ISO_ca, ISO_cs, ISO_ce, ISO_cu, ISO_cv,
    ISO_kw, ISO_co, ISO_cr, ISO_cy, ISO_da, ISO_de, ISO_dv, ISO_dz, ISO_eo, ISO_et,
    ISO_eu, ISO_fo, ISO_fj, ISO_fi, ISO_fr, ISO_fy, ISO_ff, ISO_gd, ISO_ga, ISO_gl,
    ISO_gv, ISO_gn, ISO_gu, ISO_ht, ISO_ha, ISO_sh, ISO_hz, ISO_ho, ISO_hr, ISO_hu,
    ISO_ig, ISO_io, ISO_ii, ISO_iu, ISO_ie, ISO_ia, ISO_id, ISO_ik, ISO_is, ISO_it,
    ISO_jv, ISO_ja, ISO_kl, ISO_kn, ISO_ks, ISO_kr, ISO_kk, ISO_km, ISO_ki, ISO_rw,
    ISO_ky, ISO_kv, ISO_kg, ISO_ko, ISO_kj, ISO_ku, ISO_lo, ISO_la, ISO_lv, ISO_li,
    ISO_ln, ISO_lt, ISO_lb, ISO_lu, ISO_lg, ISO_mh, ISO_ml, ISO_mr, ISO_mg, ISO_mt,
    ISO_mo, ISO_mn, ISO_mi, ISO_ms, ISO_my, ISO_na, ISO_nv, ISO_nr, ISO_nd, ISO_ng,
    ISO_ne, ISO_nl, ISO_nn, ISO_nb, ISO_no, ISO_ny, ISO_oc, ISO_oj, ISO_or, ISO_om,
    ISO_os, ISO_pi, ISO_pl, ISO_pt, ISO_qu, ISO_rm, ISO_ro, ISO_rn, ISO_ru, ISO_sg,
    ISO_sa, ISO_si, ISO_sk, ISO_sl, ISO_se, ISO_sm, ISO_sn, ISO_sd, ISO_so, ISO_st,
    ISO_es, ISO_sq, ISO_sc, ISO_sr, ISO_ss, ISO_su, ISO_sw, ISO_sv, ISO_ty, ISO_ta,
    ISO_tt, ISO_te, ISO_tg, ISO_tl, ISO_th, ISO_ti, ISO_to, ISO_tn, ISO_ts, ISO_tk,
    ISO_tr, ISO_tw, ISO_ug, ISO_uk, ISO_ur, ISO_uz, ISO_ve, ISO_vi, ISO_vo, ISO_wa,
    ISO_wo, ISO_xh, ISO_yi, ISO_za, ISO_zu, ISO_ab, ISO_zh, ISO_ps, ISO_am, ISO_ar,
    ISO_bg, ISO_cn, ISO_mk, ISO_el, ISO_fa, ISO_he, ISO_hi, ISO_hy, ISO_en, ISO_ee,
    ISO_ka, ISO_pa, ISO_bn, ISO_bs, ISO_ch, ISO_be, ISO_yo,
};

inline constexpr int LanguageCount = 187;

// One row of LanguageTable. The native name is empty where none is recorded.
struct TLanguageRow {
    const char16_t* ISO639_LanguageCode; // two UTF-16 code units
    const char16_t* EnglishName;
    const char16_t* NativeName;
};

// The row of every member, in member order.
const TLanguageRow& LanguageTable(TLanguageISO639 language);
const TLanguageRow& LanguageTable(int index); // 0 <= index < LanguageCount

QString LanguageCode(TLanguageISO639 language);        // "de"
QString LanguageEnglishName(TLanguageISO639 language); // "German"
QString LanguageNativeName(TLanguageISO639 language);  // "Deutsch"; may be empty

// The first member whose code equals `code` exactly (case-sensitive, so "DE"
// matches nothing); ISO_xx when none does.
TLanguageISO639 LanguageFromCode(QStringView code);

} // namespace Tamb
