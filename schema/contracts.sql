-- Contracts: the export sales contracts with their lines.
-- module: contracts
-- version: 1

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
create index yy_gw_wxht_h_djrq on yy_gw_wxht_h (djrq);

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
