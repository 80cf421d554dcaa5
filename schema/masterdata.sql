-- The master data: domestic suppliers, foreign customers and commodities with their price lines.
-- module: masterdata
-- version: 4

-- Domestic suppliers. The operator types the code gfbh; the unique index refuses a second
-- supplier with the same code whichever way it is written.
create table yy_gyszl (
    row_id ID,
    gfbh TEXT,
    zwmc TEXT,
    ywmc TEXT,
    zwdz TEXT,
    ywdz TEXT,
    sheng TEXT,
    frdb TEXT,
    khh TEXT,
    xydj TEXT,
    yhzh TEXT,
    lxr TEXT,
    tysh TEXT,
    phone TEXT,
    fax TEXT,
    dzyx TEXT,
    wz TEXT,
    yzbm TEXT,
    jyfw TEXT,
    bizh TEXT,
    hl NUMBER,
    bzcode TEXT,
    fkfs TEXT,
    zffs TEXT,
    djrq DATETIME,
    djy TEXT,
    shi TEXT,
    zheng TEXT
);

create unique index yy_gyszl_gfbh on yy_gyszl (gfbh);
-- The same key without regard to case and surrounding blanks: "S001 " and "s001" are "S001".
create unique index yy_gyszl_gfbh_ci on yy_gyszl (lower(trim(gfbh)));

-- Foreign customers. Mind the names: khmc and zwdz hold the English name and address (the ones
-- documents for foreign parties print), ywmc and ywdz the Chinese ones.
create table yy_gwkh_zl (
    row_id ID,
    khbh TEXT,
    khmc TEXT,
    ywmc TEXT,
    zwdz TEXT,
    ywdz TEXT,
    gb TEXT,
    frdb TEXT,
    khh TEXT,
    xydj TEXT,
    yhzh TEXT,
    lxr TEXT,
    tysh TEXT,
    phone TEXT,
    fax TEXT,
    dzyx TEXT,
    wz TEXT,
    yzbm TEXT,
    jyfw TEXT,
    bizh TEXT,
    hl NUMBER,
    bzcode TEXT,
    fkfs TEXT,
    zffs TEXT,
    djrq DATETIME,
    djy TEXT,
    shi TEXT
);

create unique index yy_gwkh_zl_khbh on yy_gwkh_zl (khbh);
-- The same key without regard to case and surrounding blanks: "S001 " and "s001" are "S001".
create unique index yy_gwkh_zl_khbh_ci on yy_gwkh_zl (lower(trim(khbh)));

-- Commodities. The operator types the code cpbh; contracts refer to a commodity by it and copy
-- its other values. zzs, zsl, yanse, cpgg and yw_cpmc are read by the look-ups but written by no
-- window: readers take NULL as 0 or empty text.
create table yy_bzdj (
    row_id ID,
    cpbh TEXT,
    cpmc TEXT,
    cplb TEXT,
    bacp TEXT,
    dw TEXT,
    beizhu TEXT,
    zzs NUMBER,
    zsl NUMBER,
    yanse TEXT,
    cpgg TEXT,
    yw_cpmc TEXT
);

create unique index yy_bzdj_cpbh on yy_bzdj (cpbh);
-- The same key without regard to case and surrounding blanks: "S001 " and "s001" are "S001".
create unique index yy_bzdj_cpbh_ci on yy_bzdj (lower(trim(cpbh)));

-- Quotation price lines, several per commodity (by cpbh) and per customer quoted (khbh, with the
-- customer's name copied into khmc). gys_dj = jmdj + jkdj, computed by the commodity window. The
-- supplier columns are written by no window.
create table yy_bzdj_b (
    row_id ID,
    cpbh TEXT,
    gg TEXT,
    gys_bizh TEXT,
    jkdj NUMBER,
    jmdj NUMBER,
    gys_dj NUMBER,
    khbh TEXT,
    khmc TEXT,
    gysbh TEXT,
    gys_mc TEXT,
    gys_dizhi TEXT,
    gys_phone TEXT,
    gys_lh TEXT
);

create index yy_bzdj_b_cpbh on yy_bzdj_b (cpbh);
create index yy_bzdj_b_khbh on yy_bzdj_b (khbh);

-- Commodities with their price lines, one row per line and one with empty line columns for a
-- commodity without lines; lines of no commodity appear nowhere. Each row has a key of its own, so
-- that a long list is read page by page: the line's, or for a commodity without lines its own
-- negated (both are positive, so the two never meet).
create view yy_bzdj_rpt as
select coalesce(b.row_id, -h.row_id) as row_id,
       h.cpbh, h.cpmc, h.cplb, h.bacp, h.dw, h.yanse, h.beizhu,
       b.gg as cpgg, b.gys_lh, b.gys_bizh, b.gys_dj, b.gysbh, b.gys_mc, b.khbh
from yy_bzdj h
left join yy_bzdj_b b on b.cpbh = h.cpbh;
