-- Foreign-exchange verification forms: the batches received from the bureau, the ranges issued to
-- clerks and the used forms returned. A form number is 9 characters: a 3-character prefix and a
-- 6-digit serial. The four counts of a batch are kept by the recount statements of the
-- verification window alone.
-- module: verification
-- version: 1

-- Batches received from the bureau, with their running counts.
create table cy_hxd_wgj_ld (
    row_id ID,
    djrq DATETIME,
    start TEXT,
    endh TEXT,
    gsmc TEXT,
    lqr TEXT,
    gl_fenshu INT default 0,
    yy_fenshu INT default 0,
    sy_fenshu INT default 0,
    hs_fenshu INT default 0
);

create index cy_hxd_wgj_ld_start on cy_hxd_wgj_ld (start);
create index cy_hxd_wgj_ld_endh on cy_hxd_wgj_ld (endh);

-- Ranges of forms issued to clerks.
create table cy_hxd_gshs (
    row_id ID,
    djrq DATETIME,
    hxdh_st TEXT,
    hxdh_en TEXT,
    gsmc TEXT,
    hxy TEXT,
    htbh TEXT,
    ly_fenshu INT,
    hxdh TEXT,
    bgdh TEXT,
    fpbh TEXT
);

create index cy_hxd_gshs_hxdh_st on cy_hxd_gshs (hxdh_st);
create index cy_hxd_gshs_hxdh_en on cy_hxd_gshs (hxdh_en);

-- Used forms returned, one row per form and per export invoice. fpbh is never NULL: the invoice
-- list offers the invoices that no return names with NOT IN, which a NULL would empty.
create table cy_hxd_gsly (
    row_id ID,
    hxdh TEXT,
    djrq DATETIME,
    fpbh TEXT not null default '',
    htbh TEXT,
    bizh TEXT,
    hxje MONEY,
    zyqx TEXT,
    gsmc TEXT,
    ldy TEXT,
    bgdh TEXT,
    cpmc TEXT,
    jianshu INT,
    b_zdw TEXT,
    myfs TEXT,
    shfs TEXT,
    shje MONEY,
    tpke MONEY,
    dklz MONEY,
    jglz MONEY,
    ybf MONEY,
    qtfy MONEY,
    yjhk MONEY,
    chae MONEY
);

create unique index cy_hxd_gsly_hxdh on cy_hxd_gsly (hxdh) where hxdh <> '';
create unique index cy_hxd_gsly_fpbh on cy_hxd_gsly (fpbh) where fpbh <> '';
