-- Shipping documents: the truck dispatch orders.
-- module: shipping
-- version: 1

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
create index cy_pcd_rpt_fpbh on cy_pcd_rpt (fpbh);
create index cy_pcd_rpt_djrq on cy_pcd_rpt (djrq);
