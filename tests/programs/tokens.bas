10 REM TOKENS - every keyword of the interpreter, in every letter case, beside names, numbers and marks
20 ' each line holds keywords as statements, functions and parts of names: the save must store each as the interpreter does
30 END(A):for:Next A:INPUT 1:dim:dim:Read(A):LeT:GOTO 100:run 100:If 1:ReStOrE 100:GOSUB 100:return 100:StOp:PRINT 1:X=clear
40 List 100-200:NeW(A):ON:X=wait:Def:X=PoKe:CONT:CONT:out:out:Lprint A:LlIsT 100-200:X=WIDTH:IF X else 100:X=Tron:TrOfF 1:SWAP A
50 X=erase:Edit 100:ErRoR 1:RESUME 100:delete 100-200:Auto 100,10:ReNuM 100,10:X=DEFSTR:defint(A):X=Defsng:DeFdBl:LINE:LINE:while:while
60 Wend:X=CaLl:X=WRITE:option 1:Randomize(A):OpEn 1:CLOSE A:load:load:Merge A:X=SaVe:COLOR(A):cls:Motor:BsAvE(A):X=BLOAD:sound
70 X=Beep:PsEt:PsEt:PRESET A:screen:screen:Key:X=LoCaTe:FOR I=1 TO 9:IF X then 100:A$=Tab(X):FOR I=1 TO 9 StEp 2:A=USRX(1)+USR2
80 A=fnX(1)+fn2:A$=Spc(X):A=NoT B:IF ERL=100 THEN 200:err A:PRINT String$(1,2):PRINT UsInG "##";A:X=INSTR:varptr(A):Csrlin(A)
90 PoInT(A):KEY OFF:Z=inkey$(B$):A=B And C:A=B Or C:A=B XOR C:A=B eqv C:A=B Imp C:A=B MoD C:X=CVI:cvs:cvs:Cvd(A):PRINT MkI$(1,2)
100 A$=MKS$(X):PRINT mkd$(1,2):Exterr 1:FiLeS A:FIELD:system(A):Name(A):LsEt:LsEt:RSET(A):kill:Put(A):GeT A:RESET(A):X=common
110 X=Chain:PRINT DaTe$(1,2):A$=TIME$(X):paint A:Com:CiRcLe:DRAW A:play:play:Timer A:ErDeV:ErDeV:IOCTL A:chdir A:Mkdir A:RmDiR 1
120 SHELL A:environ A:View:View:X=WiNdOw:X=PMAP:X=palette:X=Lcopy:CaLlS(A):PCOPY 1:lock 1:Unlock 1:PRINT LeFt$(1,2):PRINT RIGHT$(1,2)
130 PRINT mid$(1,2):Sgn(A):InT:InT:ABS(A):sqr(A):Rnd(A):SiN 1:X=LOG:exp:Cos 1:TaN(A):ATN 1:fre:Inp:Inp:X=PoS:X=LEN:A$=str$(X)
140 X=Val:AsC:A$=CHR$(X):peek:peek:Z=Space$(B$):PRINT OcT$(1,2):Z=HEX$(B$):lpos:Cint:Cint:CsNg 1:X=CDBL:fix:Pen:X=StIcK:STRIG A
150 eof:eof:Loc:LoF 1
160 A=B+C-D*E/F^G\H:X=A>B:X=A=B:X=A<B:X=A>=B:X=A=>B:X=A<>B:X=A><B:X=A<=B:X=A=<B
170 FORA=1TO9:PRINTA:GOTO10:XPRINT=1:PRINT.A=2:A.PRINT=3:REMARK=4:END1=5:ELSEX=6
180 A=1PRINT:B=2AND3:C=(4)OR(5):D=X)MOD(Y:PRINT#1,A:INPUT#2,B$:PRINT A;B$,C
190 A$=INKEY$:B$=INKEY$PRINT:C$=MID$(A$,1)+LEFT$1+CHR$$:D=ABS$:E=SPC (1):F=TAB(2)
200 FNA1=2:fnxyz=3:USRA=4:A=USR0(1):DEF FNQ(X)=X*2:B=FNQ(3)+FN Q(4)
210 GO TO 10:GO  TO 20:GO SUB 30:Go Sub40:GO TOTAL=1:GO  SUB=2:GOSUBX=3:GO SUBROUTINE
220 X$PRINT=1:X%PRINT=2:X!5=3:X#5:X$5=4:A$=MKI$ELSE 30:B$=SPACE$GO TO 10
230 ?"SHORT":?A;B:WHILE A<B:WEND:while x:wend:LINE INPUT A$:ON ERROR GOTO 0
