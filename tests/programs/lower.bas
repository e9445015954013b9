10 rem stockroom - a parts counter written all in lower case
20 ' the clerk types an action number and a quantity for each part
30 dim partname$(8), onhand(8), reorderlevel(8)
40 restore 900
50 read partcount
60 for p = 1 to partcount
70   read partname$(p), onhand(p), reorderlevel(p)
80 next p
90 def fnshort(q) = reorderlevel(q) - onhand(q)
100 movements = 0 : refused = 0
110 gosub 700
120 rem ---- the main loop ----
130 input "action (1=receive 2=issue 3=count 4=report 5=quit)"; action
140 if action < 1 or action > 5 then print "no such action" : goto 130
150 on action gosub 300, 400, 500, 600
160 if action = 5 then 200 else 130
170 '
200 rem: end of the day
210 print "movements:"; movements; "refused:"; refused
220 gosub 600
230 print "shelves checked, bye"
240 end
250 '
300 rem receive goods
310 gosub 800
320 input "quantity received"; qty
330 onhand(p) = onhand(p) + qty
340 movements = movements + 1
350 print "now"; onhand(p); "of "; partname$(p)
360 return
370 '
400 ' issue goods
410 gosub 800
420 input "quantity issued"; qty
430 if qty > onhand(p) then print "only"; onhand(p); "on hand" : refused = refused + 1 : return
440 onhand(p) = onhand(p) - qty
450 movements = movements + 1
460 if onhand(p) < reorderlevel(p) then print "reorder "; partname$(p); fnshort(p); "short"
470 return
480 '
500 rem count: stock taking corrects the figure
510 gosub 800
520 input "counted"; qty
530 if qty = onhand(p) then print "count agrees" else print "count differs by"; qty - onhand(p)
540 onhand(p) = qty
550 return
560 '
600 rem report of all parts
610 print "part", "on hand", "reorder at"
620 for r = 1 to partcount
630   print partname$(r), onhand(r), reorderlevel(r);
640   if onhand(r) < reorderlevel(r) then print " *" else print
650 next r
655 gosub 1000
660 return
670 '
700 rem: heading
710 print "stockroom ready,"; partcount; "parts on file"
720 return
730 '
800 rem ask for a part number and check it
810 input "part number"; p
820 if p >= 1 and p <= partcount then return
830 print "part number must be 1 to"; partcount
840 goto 810
850 '
900 rem parts: count, then name, on hand, reorder level
910 data 6
920 data bolts, 120, 50
930 data nuts, 80, 100
940 data washers, 300, 75
950 data hinges, 12, 10
960 data "brackets, steel", 40, 20
970 data springs, 5, 8
980 '
1000 rem value of the stock at list prices
1010 restore 1100
1020 stockvalue = 0
1030 for r = 1 to partcount
1040   read unitprice
1050   stockvalue = stockvalue + unitprice * onhand(r)
1060 next r
1070 print "stock value"; int(stockvalue * 100 + .5) / 100
1080 if stockvalue > 500 then print "insured" else print "below insurance limit"
1090 return
1100 data .05, .04, .01, 2.5, 1.75, .8
1110 rem prices above are per piece
