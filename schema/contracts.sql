-- Contracts: the export sales contracts and the domestic purchase contracts with their lines, and
-- the letters of credit with the contracts they cover.
-- module: contracts
-- version: 4

-- Export contract headers, one per contract, keyed by the contract number htbh (X + yymm +
-- serial). Besides the contract's own terms the header keeps a copy of the customer's contact
-- data and a snapshot of the selling company (e_gsmc ... swdjh), taken when the operator picks
-- them, so that every later reader takes them from the contract. sheng and shi are written by
-- nothing. ydz, yyqx and wyj are free text as the operator types them.
create table yy_gw_wxht_h (
    row_id ID,
    htbh TEXT,
    djrq DATETIME,
    khbh TEXT,
    khmc TEXT,
    gb TEXT,
    dizh TEXT,
    phone TEXT,
    fax TEXT,
    e_mail TEXT,
    bizh TEXT,
    hl NUMBER,
    jsfs TEXT,
    gsmc TEXT,
    bmmc TEXT,
    qyr TEXT,
    qydz TEXT,
    yxqsrq DATETIME,
    yxjzrq DATETIME,
    ysbz TEXT,
    ydz TEXT,
    yyqx TEXT,
    jgtk TEXT,
    wyj TEXT,
    qttk TEXT,
    zygk TEXT,
    mdgk TEXT,
    bzyq TEXT,
    madol TEXT,
    jhdz TEXT,
    fstk TEXT,
    e_gsmc TEXT,
    gsdz TEXT,
    e_gsdz TEXT,
    gs_phone TEXT,
    gs_email TEXT,
    gs_fax TEXT,
    fpzt TEXT,
    logo TEXT,
    bgbm TEXT,
    sjzch TEXT,
    bank_en TEXT,
    bank_code TEXT,
    bank_name TEXT,
    swdjh TEXT,
    sheng TEXT,
    shi TEXT
);

-- Two operators who add a contract in the same month at once propose the same number; the
-- second save is refused here and takes the next number.
create unique index yy_gw_wxht_h_htbh on yy_gw_wxht_h (htbh);
-- The same key without regard to case and surrounding blanks: "S001 " and "s001" are "S001".
create unique index yy_gw_wxht_h_htbh_ci on yy_gw_wxht_h (lower(trim(htbh)));
create index yy_gw_wxht_h_djrq on yy_gw_wxht_h (djrq);
create index yy_gw_wxht_h_htbh_djrq on yy_gw_wxht_h (htbh, djrq);

-- Export contract lines, any number per contract (by htbh). row_id is the lines' own key, which
-- the window writes them by; xc is the position in the quotation a line was loaded from, sxh the
-- line count when a line was typed. wanch is written by nothing: every line stays unfinished.
create table yy_gw_wxht_b (
    row_id ID,
    htbh TEXT,
    xc INT,
    sxh INT,
    cpbh TEXT,
    cpmc TEXT,
    gg TEXT,
    yanse TEXT,
    dw TEXT,
    sl NUMBER,
    jkdj NUMBER,
    jmdj NUMBER,
    dj NUMBER,
    je MONEY,
    jhrq DATETIME,
    khlh TEXT,
    beizhu TEXT,
    khbh TEXT,
    gsmc TEXT,
    cplb TEXT,
    bacp TEXT,
    yw_cpmc TEXT,
    zzs NUMBER,
    zsl NUMBER,
    wanch TEXT
);

create index yy_gw_wxht_b_htbh on yy_gw_wxht_b (htbh);

-- One row per contract line with the header repeated; a contract without lines gives one row
-- whose line columns are null. Read by the proforma invoices and the contract statistics.
create view yy_wxht_rpt as
select h.htbh, h.djrq, h.gsmc, h.e_gsmc, h.e_gsdz, h.gs_phone, h.gs_fax, h.khmc, h.dizh, h.phone,
       h.fax, h.bizh, h.hl, h.jgtk, h.qttk, h.madol, h.jhdz, h.jsfs, h.ydz, h.mdgk, h.yxqsrq,
       h.yxjzrq, b.cpbh, b.cpmc, b.gg, b.yanse, b.dw, b.sl, b.dj, b.jkdj, b.jmdj, b.je
from yy_gw_wxht_h h
left join yy_gw_wxht_b b on b.htbh = h.htbh;

-- Domestic purchase contract headers, one per contract, keyed by the contract number htbh (C +
-- yymm + serial). wxht names the export contract the purchase serves (nothing is copied from it).
-- The header keeps a copy of the supplier's data (csmc ... cs_swdjh) and a snapshot of the buying
-- company (gsmc ... swdjh), taken when the operator picks them. ydz, yyqx and wyj are free text.
create table yy_gn_cght_h (
    row_id ID,
    htbh TEXT,
    wxht TEXT,
    djrq DATETIME,
    csbh TEXT,
    csmc TEXT,
    shi TEXT,
    zheng TEXT,
    dizh TEXT,
    phone TEXT,
    fax TEXT,
    e_mail TEXT,
    bizh TEXT,
    hl NUMBER,
    jsfs TEXT,
    cs_bank TEXT,
    cs_bcode TEXT,
    cs_swdjh TEXT,
    gsmc TEXT,
    e_gsmc TEXT,
    gsdz TEXT,
    e_gsdz TEXT,
    gs_phone TEXT,
    gs_fax TEXT,
    fpzt TEXT,
    logo TEXT,
    bgbm TEXT,
    sjzch TEXT,
    bank_en TEXT,
    bank_code TEXT,
    bank_name TEXT,
    swdjh TEXT,
    bmmc TEXT,
    qyr TEXT,
    qydz TEXT,
    yxqsrq DATETIME,
    yxjzrq DATETIME,
    jgtk TEXT,
    qttk TEXT,
    madol TEXT,
    ydz TEXT,
    ysbz TEXT,
    bzyq TEXT,
    yyqx TEXT,
    wyj TEXT,
    jhdz TEXT,
    zygk TEXT,
    mdgk TEXT
);

-- As for the export contracts: a number two operators proposed at once is refused the second time.
create unique index yy_gn_cght_h_htbh on yy_gn_cght_h (htbh);
-- The same key without regard to case and surrounding blanks: "S001 " and "s001" are "S001".
create unique index yy_gn_cght_h_htbh_ci on yy_gn_cght_h (lower(trim(htbh)));
create index yy_gn_cght_h_djrq on yy_gn_cght_h (djrq);
create index yy_gn_cght_h_htbh_djrq on yy_gn_cght_h (htbh, djrq);

-- Purchase contract lines, any number per contract (by htbh); row_id is the lines' own key. je is
-- sl x dj as the window computes it. wanch is "未完成" on every new line and read by nothing.
create table yy_gn_cght_b (
    row_id ID,
    htbh TEXT,
    cpbh TEXT,
    cpmc TEXT,
    gg TEXT,
    yanse TEXT,
    dw TEXT,
    dj NUMBER,
    sl NUMBER,
    jhrq DATETIME,
    je NUMBER,
    beizhu TEXT,
    cslh TEXT,
    csbh TEXT,
    gsmc TEXT,
    cplb TEXT,
    yw_cpmc TEXT,
    zzs NUMBER,
    zsl NUMBER,
    wanch TEXT
);

create index yy_gn_cght_b_htbh on yy_gn_cght_b (htbh);

-- One row per purchase contract line with the header repeated; a contract without lines gives one
-- row whose line columns are null. Read by the purchase contract print-out and its statistics.
create view yy_cght_rpt as
select h.htbh, h.wxht, h.djrq, h.csbh, h.csmc, h.dizh, h.phone, h.fax, h.bizh, h.hl, h.jsfs,
       h.cs_bank, h.cs_bcode, h.cs_swdjh, h.gsmc, h.e_gsmc, h.gsdz, h.gs_phone, h.gs_fax, h.logo,
       h.bank_name, h.bank_code, h.swdjh, h.bmmc, h.qyr, h.qydz, h.yxqsrq, h.yxjzrq, h.jgtk, h.qttk,
       h.madol, h.ydz, h.ysbz, h.bzyq, h.yyqx, h.wyj, h.jhdz, h.zygk, h.mdgk, b.cpbh, b.cpmc, b.gg,
       b.yanse, b.dw, b.dj, b.sl, b.jhrq, b.je, b.beizhu, b.cslh
from yy_gn_cght_h h
left join yy_gn_cght_b b on b.htbh = h.htbh;

-- Letters of credit, one per credit received, keyed by the number xyzh (XY + yymm + serial; djrq,
-- the registration date, decides the month the serial counts in). The beneficiary syr (an own
-- company) and the consignee khmc (a foreign customer) are kept by name; bizh, hl and kzr are
-- copied from the customer when the consignee is picked and may be changed. kzje is the amount the
-- credit states; nothing computes it from the contracts.
create table yy_xyz_nh (
    row_id ID,
    xyzh TEXT,
    djrq DATETIME,
    kzrq DATETIME,
    xyzlb TEXT,
    kzhbm TEXT,
    xyzyxq DATETIME,
    fpzy TEXT,
    zhuanchuan TEXT,
    kzje MONEY,
    bizh TEXT,
    hl NUMBER,
    yfdz TEXT,
    syr TEXT,
    khmc TEXT,
    kzr TEXT,
    kzyh TEXT,
    tzyh TEXT,
    yfyh TEXT,
    beizhu TEXT
);

-- A number saved twice is refused; the window proposes the next one when it had proposed it.
create unique index yy_xyz_nh_xyzh on yy_xyz_nh (xyzh);
create index yy_xyz_nh_djrq on yy_xyz_nh (djrq);
create index yy_xyz_nh_xyzh_kzrq on yy_xyz_nh (xyzh, kzrq);

-- The contracts a letter of credit covers, one row per contract and unit (by xyzh), each a
-- snapshot of the contract's date, place, validity and the summed quantity and amount of its lines
-- of that unit, taken when the operator copied it. row_id is the rows' own key. A contract stands
-- on at most one letter of credit: the window's look-up offers none that has a row here.
create table yy_xyz_nb (
    row_id ID,
    xyzh TEXT,
    htbh TEXT,
    htrq DATETIME,
    qydd TEXT,
    sl NUMBER,
    dw TEXT,
    je MONEY,
    yxqsrq DATETIME,
    yxjzrq DATETIME,
    beizhu TEXT
);

create index yy_xyz_nb_xyzh on yy_xyz_nb (xyzh);
create index yy_xyz_nb_htbh on yy_xyz_nb (htbh);
