-- Shipping documents: the truck dispatch orders and the ocean bills of lading.
-- module: shipping
-- version: 3

-- Truck dispatch orders, one row per order, kept by the window CY_Pcd_Djb (its only writer) and
-- read by the dispatch letter and the dispatch query. pcdh is the order's number ("PC" and a
-- serial of at least four digits), unique and stored trimmed. fpbh names the export invoice
-- (yy_mxb_h.fpbh); it is never NULL, because the invoice lists keep out every invoice that
-- "fpbh not in" this column names, and a NULL there would keep out all of them.
create table cy_pcd_rpt (
    row_id ID,
    pcdh TEXT not null,
    djrq DATETIME,
    pcgs TEXT,
    e_gsmc TEXT,
    gs_dizh TEXT,
    egs_dz TEXT,
    gs_phone TEXT,
    gs_fax TEXT,
    tcgs TEXT,
    e_tcgs TEXT,
    tcgs_dz TEXT,
    tcgs_phone TEXT,
    tcgs_fax TEXT,
    tcgs_lxr TEXT,
    fpbh TEXT not null default '',
    htbh TEXT,
    ghfth TEXT,
    sjb TEXT,
    escg NUMBER,
    sscg NUMBER,
    sscgg NUMBER,
    sswcg NUMBER,
    zhdz TEXT,
    zgdz TEXT,
    zhsj DATETIME,
    zhdh TEXT,
    zhlxr TEXT,
    zgzjf TEXT,
    jfrdh TEXT,
    jflxr TEXT,
    pcfy MONEY,
    beizhu TEXT
);
create unique index cy_pcd_rpt_pcdh on cy_pcd_rpt (pcdh);
-- The same key without regard to case and surrounding blanks: "S001 " and "s001" are "S001".
create unique index cy_pcd_rpt_pcdh_ci on cy_pcd_rpt (lower(trim(pcdh)));
create index cy_pcd_rpt_fpbh on cy_pcd_rpt (fpbh);
create index cy_pcd_rpt_djrq on cy_pcd_rpt (djrq);

-- Ocean bills of lading, one row per bill, kept by the window cy_HYtD_DjB (its only writer). tdhm is
-- the internal key (TD + yymm + serial of the month) made by Add and never shown; the lines hang on
-- it. cw_tdhm is the number the operator sees and may change; it starts equal to tdhm and is not
-- unique. dcdh is the shown number (cy_dcd_djb_h.cw_dcdh) of the booking note the bill was made
-- from, as it stood at the pick; never NULL, because the note list keeps out every note whose
-- shown number a bill names, and the empty text names none. The other columns are copied from the
-- note (or typed); shdd is written by nothing.
create table cy_hytd_djb_h (
    row_id ID,
    tdhm TEXT not null,
    cw_tdhm TEXT,
    djrq DATETIME,
    dcdh TEXT not null default '',
    tygs TEXT,
    shr TEXT,
    tzr TEXT,
    ship_name TEXT,
    zhgk TEXT,
    xhgk TEXT,
    ycys TEXT,
    hyd TEXT,
    mdgk TEXT,
    zyqx TEXT,
    shr_dz TEXT,
    shr_phone TEXT,
    shr_fax TEXT,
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
    cygs_lxr TEXT,
    shdd TEXT
);

create unique index cy_hytd_djb_h_tdhm on cy_hytd_djb_h (tdhm);
-- The same key without regard to case and surrounding blanks: "S001 " and "s001" are "S001".
create unique index cy_hytd_djb_h_tdhm_ci on cy_hytd_djb_h (lower(trim(tdhm)));
create index cy_hytd_djb_h_dcdh on cy_hytd_djb_h (dcdh);

-- A booking note is on one bill at most: the database refuses a second bill naming it. A bill
-- stored before that rule, naming a note that an earlier bill names, gives the note up (its lines
-- stay, with the note's internal key).
-- upgrade: 3
insert into corvane_upgrade_notes (form_caption, document, detail)
select '海运提单_登记表', tdhm,
       '订舱单 ' || coalesce((select n.cw_dcdh from cy_dcd_djb_h n where n.dcdh = cy_hytd_djb_h.dcdh), dcdh)
       || '（内部号 ' || dcdh || '）已在较早的提单 '
       || (select e.tdhm from cy_hytd_djb_h e where e.dcdh = cy_hytd_djb_h.dcdh and e.row_id < cy_hytd_djb_h.row_id order by e.row_id limit 1)
       || ' 上，本提单不再指向这张订舱单；它的明细照旧保留'
from cy_hytd_djb_h
where dcdh <> '' and exists (select 1 from cy_hytd_djb_h e where e.dcdh = cy_hytd_djb_h.dcdh and e.row_id < cy_hytd_djb_h.row_id);
update cy_hytd_djb_h set dcdh = ''
where dcdh <> '' and exists (select 1 from cy_hytd_djb_h e where e.dcdh = cy_hytd_djb_h.dcdh and e.row_id < cy_hytd_djb_h.row_id);
-- The bills this step clears are the ones named: a bill whose header named no note before it (its
-- operator emptied it) was not cleared by any upgrade and is not looked for afterwards.
insert into corvane_upgrade_checks (finding)
select 'bills that gave up their booking note'
where not exists (select 1 from corvane_upgrade_checks where finding = 'bills that gave up their booking note');
-- end upgrade
create unique index cy_hytd_djb_h_note on cy_hytd_djb_h (dcdh) where dcdh <> '';

-- Bill-of-lading lines, on the header's tdhm. dcdh is the booking note's internal key (not its
-- shown number); xh the note line's number, copied; gfh (container and seal numbers) is typed.
create table cy_hytd_djb_b (
    row_id ID,
    tdhm TEXT not null,
    xh NUMBER,
    dcdh TEXT,
    fpbh TEXT,
    htbh TEXT,
    madol TEXT,
    gfh TEXT,
    xjh TEXT,
    cpmc TEXT,
    cpgg TEXT,
    jianshu NUMBER,
    b_zdw TEXT,
    zmz NUMBER,
    hjtj NUMBER
);

create index cy_hytd_djb_b_tdhm on cy_hytd_djb_b (tdhm);

-- The print view: one row per line with its header's values (a bill without lines has none).
-- Where both tables have a column (tdhm, dcdh) the header's value is given, so dcdh is the
-- booking note's shown number that the bills print as the booking number.
create view cy_hytd_rpt as
select h.tdhm,
       h.cw_tdhm,
       h.djrq,
       h.dcdh,
       h.tygs,
       h.shr,
       h.tzr,
       h.ship_name,
       h.zhgk,
       h.xhgk,
       h.ycys,
       h.hyd,
       h.mdgk,
       h.zyqx,
       h.shr_dz,
       h.shr_phone,
       h.shr_fax,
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
       h.cygs_lxr,
       h.shdd,
       b.xh,
       b.fpbh,
       b.htbh,
       b.madol,
       b.gfh,
       b.xjh,
       b.cpmc,
       b.cpgg,
       b.jianshu,
       b.b_zdw,
       b.zmz,
       b.hjtj
from cy_hytd_djb_b b
join cy_hytd_djb_h h on h.tdhm = b.tdhm;
