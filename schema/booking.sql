-- Booking notes: the space asked of a shipping line for the goods of export invoices.
-- module: booking
-- version: 2

-- Booking-note headers. dcdh is the internal key (DC + yymm + serial of the month) made by Add and
-- never changed; the lines hang on it. cw_dcdh is the number the operator sees and may change; it
-- starts equal to dcdh and is not unique. Container counts (escg ... sswcg) are text as typed;
-- zyqx may hold the free-text deadline copied from an export invoice. fpbh and shdd are written
-- by nothing.
create table cy_dcd_djb_h (
    row_id ID,
    dcdh TEXT not null,
    cw_dcdh TEXT,
    djrq DATETIME,
    tygs TEXT,
    tygs_emc TEXT,
    tygs_edz TEXT,
    tygs_dz TEXT,
    tygs_phone TEXT,
    tygs_fax TEXT,
    cygs TEXT,
    cygs_emc TEXT,
    cygs_dz TEXT,
    cygs_phone TEXT,
    cygs_fax TEXT,
    cygs_logo TEXT,
    cygs_lxr TEXT,
    shr TEXT,
    shr_dz TEXT,
    shr_phone TEXT,
    shr_fax TEXT,
    tzr TEXT,
    ship_name TEXT,
    zhgk TEXT,
    xhgk TEXT,
    mdgk TEXT,
    ycys TEXT,
    zyqx TEXT,
    hyd TEXT,
    htbh TEXT,
    fpbh TEXT,
    shdd TEXT,
    sfzt TEXT,
    sfzb TEXT,
    hyf TEXT,
    mtf TEXT,
    sc_code TEXT,
    ffdd TEXT,
    zjsb TEXT,
    zgxzf TEXT,
    beizhu TEXT,
    tcfzfz TEXT,
    jfr TEXT,
    jfr_phone TEXT,
    jfr_fax TEXT,
    tdlqdd TEXT,
    gxgs TEXT,
    escg TEXT,
    sscg TEXT,
    sschg TEXT,
    sswcg TEXT,
    zgxxdd TEXT,
    bgdz TEXT,
    fyzj MONEY
);

create unique index cy_dcd_djb_h_dcdh on cy_dcd_djb_h (dcdh);
-- The same key without regard to case and surrounding blanks: "S001 " and "s001" are "S001".
create unique index cy_dcd_djb_h_dcdh_ci on cy_dcd_djb_h (lower(trim(dcdh)));
create index cy_dcd_djb_h_djrq on cy_dcd_djb_h (djrq);
create index cy_dcd_djb_h_cw_dcdh on cy_dcd_djb_h (cw_dcdh);

-- Booking-note lines, on the header's dcdh. fpbh is the export invoice a line was imported from,
-- the empty text for a line typed in the grid: an invoice counts as booked while any line carries
-- its number. xh is a line number for people, not unique; cw_dcdh is written by nothing.
create table cy_dcd_djb_b (
    row_id ID,
    dcdh TEXT not null,
    xh NUMBER,
    fpbh TEXT not null default '',
    htbh TEXT,
    madol TEXT,
    gfh TEXT,
    xjh TEXT,
    cpmc TEXT,
    cpgg TEXT,
    jianshu NUMBER,
    b_zdw TEXT,
    zmz NUMBER,
    hjtj NUMBER,
    cw_dcdh TEXT
);

create index cy_dcd_djb_b_dcdh on cy_dcd_djb_b (dcdh);
create index cy_dcd_djb_b_fpbh on cy_dcd_djb_b (fpbh);

-- The print view: one row per line with its header's values (a note without lines has none).
-- Where both tables have a column (dcdh, cw_dcdh, fpbh, htbh) the header's value is given;
-- line_id, the line's own key, keeps the prints in line order.
create view cy_dcddj_rpt as
select h.dcdh,
       h.cw_dcdh,
       h.djrq,
       h.tygs,
       h.tygs_emc,
       h.tygs_edz,
       h.tygs_dz,
       h.tygs_phone,
       h.tygs_fax,
       h.cygs,
       h.cygs_emc,
       h.cygs_dz,
       h.cygs_phone,
       h.cygs_fax,
       h.cygs_logo,
       h.cygs_lxr,
       h.shr,
       h.shr_dz,
       h.shr_phone,
       h.shr_fax,
       h.tzr,
       h.ship_name,
       h.zhgk,
       h.xhgk,
       h.mdgk,
       h.ycys,
       h.zyqx,
       h.hyd,
       h.htbh,
       h.fpbh,
       h.shdd,
       h.sfzt,
       h.sfzb,
       h.hyf,
       h.mtf,
       h.sc_code,
       h.ffdd,
       h.zjsb,
       h.zgxzf,
       h.beizhu,
       h.tcfzfz,
       h.jfr,
       h.jfr_phone,
       h.jfr_fax,
       h.tdlqdd,
       h.gxgs,
       h.escg,
       h.sscg,
       h.sschg,
       h.sswcg,
       h.zgxxdd,
       h.bgdz,
       h.fyzj,
       b.xh,
       b.madol,
       b.gfh,
       b.xjh,
       b.cpmc,
       b.cpgg,
       b.jianshu,
       b.b_zdw,
       b.zmz,
       b.hjtj,
       b.row_id as line_id
from cy_dcd_djb_b b
join cy_dcd_djb_h h on h.dcdh = b.dcdh;
